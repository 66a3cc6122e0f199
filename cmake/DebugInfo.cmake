# grindl_split_debug_info(TARGET): the binary a user receives carries no debug information. After
# each link the debug sections move into <file>.debug beside it, and the binary keeps a link to
# that file (its name and checksum) by which a debugger finds them again.
function(grindl_split_debug_info target)
  set(file $<TARGET_FILE:${target}>)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_OBJCOPY} --only-keep-debug ${file} ${file}.debug
    COMMAND ${CMAKE_OBJCOPY} --strip-all --add-gnu-debuglink=${file}.debug ${file}
    COMMENT "Moving the debug information of ${target} beside it"
    VERBATIM)
endfunction()
