# Build-time defaults of the service settings (src/services/service_settings.h), written into
# generated/telvanor/service_settings_defaults.h.
#
# The attribution developer key is a secret: it is read from a file named here, so that it
# stays out of CMakeCache.txt, compiler command lines and this project's output. Nothing here
# prints it, not even when it is malformed. Without a file the key is empty.

set(TELVANOR_APP_ID "org.telvanor.game" CACHE STRING
    "The app's package identifier, given to the attribution client as its app id")
set(TELVANOR_ATTRIBUTION_CALLBACK_OBJECT "Logger" CACHE STRING
    "Name of the scene object that receives the attribution client's callbacks")
set(TELVANOR_ANALYTICS_COLLECTOR "" CACHE STRING
    "Address the analytics outbox is posted to (http:// or https://); empty: events stay on disk")
set(TELVANOR_ATTRIBUTION_KEY_FILE "" CACHE FILEPATH
    "File holding the attribution client's developer key (22 letters and digits); empty: no key")

if(NOT TELVANOR_APP_ID MATCHES "^[A-Za-z][A-Za-z0-9_]*(\\.[A-Za-z][A-Za-z0-9_]*)+$")
    message(FATAL_ERROR "TELVANOR_APP_ID must be a package identifier such as org.telvanor.game, "
                        "got '${TELVANOR_APP_ID}'")
endif()
if(NOT TELVANOR_ATTRIBUTION_CALLBACK_OBJECT MATCHES "^[A-Za-z0-9_. -]+$")
    message(FATAL_ERROR "TELVANOR_ATTRIBUTION_CALLBACK_OBJECT must be an object name of letters, "
                        "digits, spaces and _ . -, got '${TELVANOR_ATTRIBUTION_CALLBACK_OBJECT}'")
endif()
if(NOT TELVANOR_ANALYTICS_COLLECTOR STREQUAL "" AND
   NOT TELVANOR_ANALYTICS_COLLECTOR MATCHES "^https?://[^ \"\\]+$")
    message(FATAL_ERROR "TELVANOR_ANALYTICS_COLLECTOR must be empty or an http:// or https:// "
                        "address, got '${TELVANOR_ANALYTICS_COLLECTOR}'")
endif()

set(telvanor_attribution_developer_key "")
if(TELVANOR_ATTRIBUTION_KEY_FILE)
    if(NOT EXISTS "${TELVANOR_ATTRIBUTION_KEY_FILE}")
        message(FATAL_ERROR "TELVANOR_ATTRIBUTION_KEY_FILE: no file ${TELVANOR_ATTRIBUTION_KEY_FILE}")
    endif()
    # A changed key file configures the build again.
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${TELVANOR_ATTRIBUTION_KEY_FILE}")
    file(READ "${TELVANOR_ATTRIBUTION_KEY_FILE}" telvanor_attribution_developer_key)
    string(STRIP "${telvanor_attribution_developer_key}" telvanor_attribution_developer_key)
    string(LENGTH "${telvanor_attribution_developer_key}" key_length)
    if(NOT key_length EQUAL 22 OR NOT telvanor_attribution_developer_key MATCHES "^[A-Za-z0-9]+$")
        message(FATAL_ERROR "${TELVANOR_ATTRIBUTION_KEY_FILE} must hold the attribution developer "
                            "key alone: 22 letters and digits (its content is not shown)")
    endif()
endif()

configure_file(cmake/service_settings_defaults.h.in
               ${CMAKE_BINARY_DIR}/generated/telvanor/service_settings_defaults.h @ONLY)
unset(telvanor_attribution_developer_key)
