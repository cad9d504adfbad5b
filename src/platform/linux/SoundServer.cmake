# The sound server's backends: the spatial engine behind DriverPort
# (PipeWire), the microphone, its recording and listening (libpulse, and
# ALSA for the automatic-gain switch). Built where all three are found.
pkg_check_modules(PIPEWIRE IMPORTED_TARGET libpipewire-0.3)
pkg_check_modules(LIBPULSE IMPORTED_TARGET libpulse)
pkg_check_modules(ALSA IMPORTED_TARGET alsa)
if(NOT PIPEWIRE_FOUND OR NOT LIBPULSE_FOUND OR NOT ALSA_FOUND)
  message(STATUS "libpipewire-0.3, libpulse or alsa not found: the sound server's backends are not built")
  return()
endif()

add_library(aurivo_platform_linux_sound STATIC
  ${CMAKE_CURRENT_LIST_DIR}/DefaultSinkClaim.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PipeWireDriverPort.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PulseConnection.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PulseListenSwitch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PulseMicControl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PulseWaveIn.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RoomResponses.cpp
)
target_include_directories(aurivo_platform_linux_sound PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(aurivo_platform_linux_sound PUBLIC aurivo_platform_api aurivo_base PkgConfig::LIBPULSE
                                                  PRIVATE PkgConfig::PIPEWIRE PkgConfig::ALSA)
aurivo_target_defaults(aurivo_platform_linux_sound)
