/* Usage telemetry entries of libmirvel. Every string passed in is owned by the caller and read
   only during the call; no failure crosses these functions. */
#ifndef MIRVEL_TELEMETRY_EXPORTS_H
#define MIRVEL_TELEMETRY_EXPORTS_H

#include <stdbool.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Starts telemetry for this process with the client name and version (neither may be null); only
   the first call has an effect. */
void mirvel_telemetry_init(const char* client, const char* version);

/* Records a usage event. `event` must not be null; `properties_json` (a JSON object text) and
   `error` (an error text stored as the property "error") may be null. */
void mirvel_telemetry_track(const char* event, const char* properties_json, const char* error);

/* Sends the queued events; returns when the send has finished or failed. */
void mirvel_telemetry_flush(void);

/* True unless the user has opted out of usage telemetry. */
bool mirvel_telemetry_is_enabled(void);

/* Switches usage telemetry on or off. */
void mirvel_telemetry_set_enabled(bool enabled);

#ifdef __cplusplus
}
#endif

#endif /* MIRVEL_TELEMETRY_EXPORTS_H */
