/* The C interface of libmirvel for host applications. The host owns every
   string it passes and every buffer it provides; nothing returned needs to be
   freed. No failure crosses this interface. */
#ifndef MIRVEL_C_INTERFACE_H
#define MIRVEL_C_INTERFACE_H

#include <stdbool.h>
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Runs one command given as an argument vector (program name first, then
   the command-line arguments). Returns 0 on success and 1 on failure; the
   failure's message and category are then readable on the same thread. */
int mirvel_run(const char* const* argv, size_t argc);

/* Copy the calling thread's last failure message or its category into the
   buffer, cut at a character boundary to fit with a terminating NUL. Return
   the number of bytes copied, not counting the NUL. Nothing is written when
   nothing is stored, the buffer is null or the capacity is 0. */
size_t mirvel_last_error(char* buffer, size_t capacity);
size_t mirvel_last_error_category(char* buffer, size_t capacity);

/* Starts telemetry for this process with the client name and version (neither
   may be null); only the first call has an effect. */
void mirvel_telemetry_init(const char* client, const char* version);

/* Records a usage event. `event` must not be null; `properties_json` (a JSON
   object text) and `error` (an error text stored as the property "error") may
   be null. */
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

#endif
