# Every library the project builds on, found once here so that folders only name targets.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(SDL2 REQUIRED)
find_package(SDL2_ttf REQUIRED)
find_package(SDL2_image REQUIRED)
find_package(SDL2_mixer REQUIRED)
find_package(ZXing REQUIRED)
# Debian ships OpenCV's CMake config only in the heavy libopencv-dev; the sub-packages we install
# give headers and libraries, so the target is made here (as a system include: no warnings).
find_path(OPENCV_INCLUDE_DIR opencv2/core.hpp PATH_SUFFIXES opencv4 REQUIRED)
# OpenCV::Images is the light part (pixels and image files); OpenCV::OpenCV adds capture and features.
foreach(_m core imgproc imgcodecs videoio features2d calib3d)
  find_library(OPENCV_${_m}_LIBRARY opencv_${_m} REQUIRED)
endforeach()
add_library(OpenCV::Images INTERFACE IMPORTED)
target_include_directories(OpenCV::Images SYSTEM INTERFACE "${OPENCV_INCLUDE_DIR}")
target_link_libraries(OpenCV::Images INTERFACE "${OPENCV_core_LIBRARY}" "${OPENCV_imgproc_LIBRARY}"
                      "${OPENCV_imgcodecs_LIBRARY}")
add_library(OpenCV::OpenCV INTERFACE IMPORTED)
target_link_libraries(OpenCV::OpenCV INTERFACE OpenCV::Images "${OPENCV_videoio_LIBRARY}"
                      "${OPENCV_features2d_LIBRARY}" "${OPENCV_calib3d_LIBRARY}")
find_package(CURL REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(CLI11 REQUIRED)
pkg_check_modules(MPV REQUIRED IMPORTED_TARGET mpv)
# The camera: V4L2 webcams, video files and pictures.
pkg_check_modules(LIBAV REQUIRED IMPORTED_TARGET libavformat libavcodec libavdevice libswscale libavutil)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
# The reminders talk to the desktop's notification server with GDBus.
pkg_check_modules(GIO REQUIRED IMPORTED_TARGET gio-2.0)
pkg_check_modules(ALSA REQUIRED IMPORTED_TARGET alsa)
# SHA-256 of the downloaded videos; the tests also make their own certificates with it.
find_package(OpenSSL REQUIRED)
# The printable sheets as a PDF.
pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo)

# Bullet's headers are not warning-clean under -Wpedantic.
get_target_property(_bullet_inc PkgConfig::BULLET INTERFACE_INCLUDE_DIRECTORIES)
set_target_properties(PkgConfig::BULLET PROPERTIES INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${_bullet_inc}")

# Only the tests and benchmarks use these.
if(BUILD_TESTING)
  find_package(GTest REQUIRED)
endif()
if(QB_BUILD_BENCH)
  find_package(benchmark REQUIRED)
  # The decode benchmark compares zxing-cpp with zbar when zbar is there.
  pkg_check_modules(ZBAR IMPORTED_TARGET zbar)
endif()
