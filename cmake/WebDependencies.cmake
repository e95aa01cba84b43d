# The web build (emscripten): libraries built for WebAssembly by scripts/web-libs.sh from Debian's
# source packages into STEPBACK_WEB_PREFIX; header-only ones copied there from their -dev packages.
set(STEPBACK_WEB_PREFIX "/var/cache/stepback-web/prefix" CACHE PATH "libraries built for the web")
if(NOT EXISTS "${STEPBACK_WEB_PREFIX}/lib/libSDL2.a")
  message(FATAL_ERROR "no web libraries in ${STEPBACK_WEB_PREFIX}: run scripts/web.sh (or scripts/web-libs.sh)")
endif()
set(web_inc "${STEPBACK_WEB_PREFIX}/include")
set(web_lib "${STEPBACK_WEB_PREFIX}/lib")

function(stepback_web_lib target)
  cmake_parse_arguments(L "" "" "LIBS;INCLUDES;OPTIONS" ${ARGN})
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set(libs)
  foreach(l ${L_LIBS})
    list(APPEND libs "${web_lib}/${l}")
  endforeach()
  set_target_properties(${target} PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${web_inc};${L_INCLUDES}"
    INTERFACE_LINK_LIBRARIES "${libs}"
    INTERFACE_LINK_OPTIONS "${L_OPTIONS}")
endfunction()

stepback_web_lib(glm::glm)
stepback_web_lib(nlohmann_json::nlohmann_json)
stepback_web_lib(PkgConfig::STB LIBS libstb.a INCLUDES "${web_inc}/stb")
stepback_web_lib(SQLite::SQLite3 LIBS libsqlite3.a)
# No libcrypto: the digests the game takes from it are engine/platform/Digest_web.cpp, found by
# the sources through the stand-in headers in platform/web/compat/openssl.
stepback_web_lib(OpenSSL::Crypto)
stepback_web_lib(SDL2::SDL2 LIBS libSDL2.a INCLUDES "${web_inc}/SDL2"
  # SDL's audio resumes the page's audio context at the first touch through these; the list is
  # read from a file, as a "$" would not survive the build tool's command line.
  OPTIONS "SHELL:-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/web/sdl-library-funcs.json")
stepback_web_lib(SDL2_mixer::SDL2_mixer LIBS libSDL2_mixer.a)
stepback_web_lib(PkgConfig::BULLET LIBS libBulletDynamics.a libBulletCollision.a libLinearMath.a
  INCLUDES "${web_inc}/bullet")
stepback_web_lib(recast_nav LIBS libDetourCrowd.a libDetour.a libRecast.a INCLUDES "${web_inc}/recastnavigation")
# WebGL 2 through emscripten's GLES 3 headers; no loader library.
stepback_web_lib(PkgConfig::EPOXY OPTIONS "SHELL:-sMAX_WEBGL_VERSION=2;SHELL:-sMIN_WEBGL_VERSION=2")
# HTTP goes through the browser's fetch.
stepback_web_lib(CURL::libcurl OPTIONS "SHELL:-sFETCH=1")
add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)

# The game throws and catches; emscripten leaves exceptions off unless asked.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
include_directories(BEFORE SYSTEM "${CMAKE_SOURCE_DIR}/src/engine/platform/web/compat")
# The compiler finds the coroutine traits in std::experimental (see compat/coroutine) and says so
# at every routine.
add_compile_options(-Wno-deprecated-experimental-coroutine)
