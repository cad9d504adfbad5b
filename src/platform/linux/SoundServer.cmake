# The sound server's backends: the spatial engine behind DriverPort
# (PipeWire), the microphone, its recording and listening (libpulse, and
# ALSA for the automatic-gain switch).
pkg_check_modules(PIPEWIRE IMPORTED_TARGET libpipewire-0.3)
if(NOT PIPEWIRE_FOUND)
  message(STATUS "libpipewire-0.3 not found: the spatial engine and the sound server's backends are not built")
  return()
endif()

add_library(aurivo_platform_linux_sound STATIC
  ${CMAKE_CURRENT_LIST_DIR}/PipeWireDriverPort.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RoomResponses.cpp
)
target_include_directories(aurivo_platform_linux_sound PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(aurivo_platform_linux_sound PUBLIC aurivo_platform_api aurivo_base PRIVATE PkgConfig::PIPEWIRE)
aurivo_target_defaults(aurivo_platform_linux_sound)
