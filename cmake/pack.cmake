# The game's resources: every part of the build that makes one adds it with
#   quarlo_pack_resource(NAME FILE [DEPENDS target...])
# (FILE relative to the calling folder, DEPENDS the targets that make it). Once all
# folders are added, quarlo_write_pack() makes Data/Res.lmd for release mode and the same
# resources as loose files for debug mode: "Tavu/..." names under Data/, others under Res/.
# The pack always exists, empty while there are no resources, and is rewritten when any
# resource, the list or the writer changes.

function(quarlo_pack_resource name file)
  cmake_parse_arguments(PARSE_ARGV 2 ARG "" "" "DEPENDS")
  get_filename_component(file "${file}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  set_property(GLOBAL APPEND PROPERTY QUARLO_PACK_NAMES "${name}")
  set_property(GLOBAL APPEND PROPERTY QUARLO_PACK_FILES "${file}")
  set_property(GLOBAL APPEND PROPERTY QUARLO_PACK_TARGETS ${ARG_DEPENDS})
endfunction()

# Copies a resource to where debug mode reads it under the program folder bin ("Tavu/..."
# names under Data/, others under Res/), and sets out_var to that file.
function(quarlo_loose_resource name file bin out_var)
  if(name MATCHES "^Tavu/")
    set(out ${bin}/Data/${name})
  else()
    set(out ${bin}/Res/${name})
  endif()
  get_filename_component(out_dir ${out} DIRECTORY)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}
    COMMAND ${CMAKE_COMMAND} -E copy ${file} ${out}
    DEPENDS ${file}
    VERBATIM)
  set(${out_var} ${out} PARENT_SCOPE)
endfunction()

function(quarlo_write_pack)
  get_property(names GLOBAL PROPERTY QUARLO_PACK_NAMES)
  get_property(files GLOBAL PROPERTY QUARLO_PACK_FILES)
  get_property(targets GLOBAL PROPERTY QUARLO_PACK_TARGETS)

  set(pack ${VARNO_DATA_DIR}/Res.lmd)
  set(args)
  set(loose)
  foreach(name file IN ZIP_LISTS names files)
    list(APPEND args "${name}" "${file}")
    quarlo_loose_resource("${name}" "${file}" ${VARNO_BIN_DIR} out)
    list(APPEND loose ${out})
  endforeach()

  add_custom_command(OUTPUT ${pack}
    COMMAND pack_writer ${pack} ${args}
    DEPENDS pack_writer ${files}
    COMMENT "Writing the resource pack"
    VERBATIM)
  add_custom_target(varno_data ALL DEPENDS ${pack} ${loose})
  if(targets)
    add_dependencies(varno_data ${targets})
  endif()
endfunction()
