/* The shared library's own translation unit: everything it exports comes from
   mirvel_core, linked in whole and filtered by exports.map. */
