# The game's page: stepback.js + stepback.wasm, the assets packed into stepback.data (the
# scenes, stages and prefabs of assets/, and the sounds, pictures and WebM promotional clips a
# desktop build generated),
# and the page itself. Everything lands in <build>/web/, ready to be served as it is.
set(STEPBACK_WEB_GENERATED "" CACHE PATH "generated/ of a desktop build: its sounds and pictures")
if(NOT STEPBACK_WEB_GENERATED OR NOT EXISTS "${STEPBACK_WEB_GENERATED}/sounds/manifest.json"
   OR NOT EXISTS "${STEPBACK_WEB_GENERATED}/textures/manifest.json"
   OR NOT EXISTS "${STEPBACK_WEB_GENERATED}/videos-webm/.generated")
  message(FATAL_ERROR "STEPBACK_WEB_GENERATED (${STEPBACK_WEB_GENERATED}) has no generated sounds, pictures and web clips: "
                      "build the sounds, textures and videos_webm targets of a desktop build first (scripts/web.sh does)")
endif()
set(web_out "${CMAKE_BINARY_DIR}/web")
set(web_src "${CMAKE_SOURCE_DIR}/web")

# The sounds go in compressed (OGG) when the desktop build wrote them so, else as WAV.
set(web_sounds "${STEPBACK_WEB_GENERATED}/sounds")
if(EXISTS "${STEPBACK_WEB_GENERATED}/sounds-ogg/manifest.json")
  set(web_sounds "${STEPBACK_WEB_GENERATED}/sounds-ogg")
endif()

add_executable(stepback_web main_web.cpp)
target_link_libraries(stepback_web PRIVATE stepback_app)
set_target_properties(stepback_web PROPERTIES OUTPUT_NAME stepback SUFFIX ".js"
                      RUNTIME_OUTPUT_DIRECTORY "${web_out}")
target_link_options(stepback_web PRIVATE
  -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864
  -sFORCE_FILESYSTEM=1 -lidbfs.js -sEXIT_RUNTIME=0 -sINVOKE_RUN=1
  "SHELL:-sEXPORTED_FUNCTIONS=_main,_stepback_status,_stepback_pause,_stepback_hold"
  "SHELL:-sEXPORTED_RUNTIME_METHODS=FS,IDBFS,ccall,cwrap,UTF8ToString,addRunDependency,removeRunDependency"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets"
  "SHELL:--preload-file ${STEPBACK_WEB_GENERATED}/textures@/generated/textures"
  "SHELL:--preload-file ${web_sounds}@/generated/sounds"
  "SHELL:--preload-file ${STEPBACK_WEB_GENERATED}/videos-webm@/generated/videos"
  # The interface's faces, at the path the engine reads them from (fonts-dejavu-core).
  "SHELL:--preload-file /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf@/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
  "SHELL:--preload-file /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf@/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
  "SHELL:--exclude-file *.generated")
set_property(TARGET stepback_web APPEND PROPERTY LINK_DEPENDS "${web_sounds}/manifest.json"
             "${STEPBACK_WEB_GENERATED}/textures/manifest.json" "${STEPBACK_WEB_GENERATED}/videos-webm/.generated")

foreach(f index.html stepback-page.js)
  configure_file("${web_src}/${f}" "${web_out}/${f}" COPYONLY)
endforeach()
