# Built-in secrets of the programs: build settings with their documented default values,
# checked here at configure time. Each reaches the code through one generated header,
# included by the one source file whose function reads it. No message prints a value.

# kvr_secret_setting(<variable> <default> <regex> <format text>)
function(kvr_secret_setting variable default pattern format)
  set(${variable} "${default}" CACHE STRING "${format}")
  mark_as_advanced(${variable})
  if(NOT "${${variable}}" MATCHES "${pattern}")
    message(FATAL_ERROR "The build setting ${variable} must be ${format}.")
  endif()
endfunction()

# kvr_secret_header(<target> <template> <header>)
# Generates <header> from <template> (both named relative to the calling folder) into a
# folder of the build tree that only <target> sees.
function(kvr_secret_header target template header)
  set(folder ${CMAKE_CURRENT_BINARY_DIR}/settings)
  file(RELATIVE_PATH subfolder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  configure_file(${CMAKE_CURRENT_SOURCE_DIR}/${template} ${folder}/${subfolder}/${header} @ONLY)
  target_include_directories(${target} PRIVATE ${folder})
endfunction()

# The password of the payload archive appended to the installer.
kvr_secret_setting(KVR_PAYLOAD_ARCHIVE_PASSWORD "9F3E71B0C4D28A65E0B7193C2D5F8E41" "^[0-9A-F]+$"
  "32 characters 0-9 and A-F")
string(LENGTH "${KVR_PAYLOAD_ARCHIVE_PASSWORD}" length)
if(NOT length EQUAL 32)
  message(FATAL_ERROR "The build setting KVR_PAYLOAD_ARCHIVE_PASSWORD must be 32 characters 0-9 and A-F.")
endif()
