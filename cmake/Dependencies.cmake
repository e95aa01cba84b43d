# Every library comes from a Debian package installed by scripts/setup.sh.
if(EMSCRIPTEN)
  include(${CMAKE_CURRENT_LIST_DIR}/WebDependencies.cmake)
  return()
endif()
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(glm CONFIG REQUIRED)
find_package(nlohmann_json 3.11 CONFIG REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(SDL2 CONFIG REQUIRED)
find_package(SDL2_mixer CONFIG REQUIRED)
find_package(CURL REQUIRED)
find_package(OpenSSL 3 REQUIRED)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
# Ogg Vorbis encoding of the sounds for the web build (tools/sfxgen --ogg).
pkg_check_modules(VORBISENC REQUIRED IMPORTED_TARGET vorbisenc vorbis ogg)
# Debian's BulletConfig.cmake names targets that do not exist: use pkg-config.
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
# Promotional clips: decoded by the video player, encoded at build time by tools/clipgen.
pkg_check_modules(LIBAV REQUIRED IMPORTED_TARGET libavformat libavcodec libswscale libavutil)

# Recast/Detour ship neither a CMake config nor a .pc file.
add_library(recast_nav INTERFACE)
target_include_directories(recast_nav SYSTEM INTERFACE /usr/include/recastnavigation)
target_link_libraries(recast_nav INTERFACE DetourCrowd Detour Recast)

if(STEPBACK_BUILD_TESTS)
  find_package(GTest REQUIRED)
  pkg_check_modules(HTTPLIB IMPORTED_TARGET cpp-httplib)
endif()
if(STEPBACK_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
