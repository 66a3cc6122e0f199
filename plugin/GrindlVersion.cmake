# Writes plugin/GrindlVersion.h from project(VERSION) into the build tree, and grindl_version, the
# interface target whose include root finds it ("plugin/GrindlVersion.h"). Included by
# plugin/CMakeLists.txt and by the Windows build; link grindl_version to include the header.
set(grindl_generated_include_dir ${PROJECT_BINARY_DIR}/generated)
configure_file(${PROJECT_SOURCE_DIR}/plugin/GrindlVersion.h.in
  ${grindl_generated_include_dir}/plugin/GrindlVersion.h @ONLY)
add_library(grindl_version INTERFACE)
target_include_directories(grindl_version INTERFACE ${grindl_generated_include_dir})
