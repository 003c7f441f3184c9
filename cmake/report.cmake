# The model report: diruderero-report and the page it writes. The page's
# arrays are compressed with zlib and its data written with nlohmann-json
# (Debian zlib1g-dev, nlohmann-json3-dev); its script and style
# (src/report/page.js, page.css) and three.js with its orbit controls
# (Debian libjs-three, for the 3-D view) are built into the library by the
# build tool report-embed. Without three.js the page has no 3-D view.
find_package(ZLIB REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
target_link_libraries(diruderero_core PUBLIC ZLIB::ZLIB nlohmann_json::nlohmann_json)

set(DIRUDERERO_THREE_JS /usr/share/javascript/three/three.min.js CACHE FILEPATH
    "three.js for the model report's 3-D view (Debian libjs-three)")
set(DIRUDERERO_THREE_ORBIT_JS /usr/share/javascript/three/examples/js/controls/OrbitControls.js
    CACHE FILEPATH "three.js's orbit controls (Debian libjs-three)")
if(NOT EXISTS ${DIRUDERERO_THREE_JS} OR NOT EXISTS ${DIRUDERERO_THREE_ORBIT_JS})
  message(WARNING "three.js not found (apt-get install libjs-three): "
                  "the model report is built without its 3-D view")
endif()

add_executable(report-embed src/report/embed/main.cc src/report/base64.cc)
target_include_directories(report-embed PRIVATE ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(report-embed PRIVATE ZLIB::ZLIB)

set(report_assets_dir ${PROJECT_BINARY_DIR}/report_assets)
set(report_assets "")
# report_asset(NAME FILE [--deflate]): dr::report_assets::NAME holds FILE.
function(report_asset name file)
  set(out ${report_assets_dir}/${name}.cc)
  set(depends report-embed)
  if(EXISTS ${file})
    list(APPEND depends ${file})
  endif()
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${report_assets_dir}
    COMMAND report-embed ${name} ${file} ${out} ${ARGN}
    DEPENDS ${depends} VERBATIM)
  set(report_assets ${report_assets} ${out} PARENT_SCOPE)
endfunction()
report_asset(page_js ${PROJECT_SOURCE_DIR}/src/report/page.js)
report_asset(page_css ${PROJECT_SOURCE_DIR}/src/report/page.css)
report_asset(three_js ${DIRUDERERO_THREE_JS} --deflate)
report_asset(three_orbit_js ${DIRUDERERO_THREE_ORBIT_JS} --deflate)
target_sources(diruderero_core PRIVATE ${report_assets})

add_executable(diruderero-report src/report/main.cc)
target_link_libraries(diruderero-report PRIVATE diruderero_core)
