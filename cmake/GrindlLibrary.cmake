# A folder's own platform files sit in a subfolder beside its portable ones: linux/ for the Linux
# build, win/ for the Windows form. Each folder's library takes the one of its platform.
if(WIN32)
  set(GRINDL_PLATFORM_DIR win)
else()
  set(GRINDL_PLATFORM_DIR linux)
endif()

# grindl_glob_library(NAME DIR [LINKS ...]): a static library of every .cpp in DIR, DIR/generated
# and DIR/<platform dir>, or an interface library while they hold headers only.
function(grindl_glob_library name dir)
  cmake_parse_arguments(arg "" "" "LINKS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/generated/*.cpp
       ${dir}/${GRINDL_PLATFORM_DIR}/*.cpp)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${arg_LINKS} PRIVATE grindl_warnings)
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${arg_LINKS})
  endif()
endfunction()
