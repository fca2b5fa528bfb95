/* The shared library's own translation unit: everything it exports comes from
   mirvel_core and mirvel_telemetry, linked in whole and filtered by exports.map. */
