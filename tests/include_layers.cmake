# The folders of src/ form layers: a file may include headers of its own
# folder and of folders of lower layers only, never of its own layer or a
# higher one, so the folders can never include each other in a circle.
#
#   cmake -DSRC=path/to/src -P tests/include_layers.cmake
#
# Reads every `#include "folder/..."` line of every file under src/ and
# fails, naming the file and the include, on an include that breaks the
# order; fails too on a folder of src/ missing from the table (a new folder
# must be given its layer) and on a folder of the table missing from src/.
cmake_minimum_required(VERSION 3.20)

# The layer table: one entry a layer, lowest first; folders of one entry
# are peers and include nothing of each other.
set(layers
  "base"              # run context, diagnostics, memory check, parallel parts
  "model datafile"    # the model's records; the data file read back
  "input"             # lines, tokens, keywords, options, numbers, properties
  "units grid"        # unit factors; the grid and zones
  "blocks"            # the keyword dispatch and one reader per keyword block
  "rivers wells"      # river geometry; well placement
  "accumulate"        # definitions onto the nodes and elements
  "check"             # the checks of the check stage
  "writer"            # the writer of the data file
  "driver"            # the stage loop, main, informational options
  "report"            # run summaries, messages, boundary kinds; the model
                      # report's page and program
  "preview check_program editors diff lsp"  # the front ends: the model preview,
                                      # the check program, the editor files,
                                      # the model diff, the language server
)

if(NOT SRC OR NOT IS_DIRECTORY "${SRC}")
  message(FATAL_ERROR "include_layers: give -DSRC=<the src folder>")
endif()
get_filename_component(SRC "${SRC}" ABSOLUTE)

set(rank 0)
set(known "")
foreach(entry IN LISTS layers)
  string(REPLACE " " ";" folders "${entry}")
  foreach(folder IN LISTS folders)
    set(layer_of_${folder} ${rank})
    list(APPEND known ${folder})
  endforeach()
  math(EXPR rank "${rank} + 1")
endforeach()

set(faults 0)
file(GLOB present RELATIVE "${SRC}" LIST_DIRECTORIES true "${SRC}/*")
foreach(folder IN LISTS present)
  if(IS_DIRECTORY "${SRC}/${folder}" AND NOT folder IN_LIST known)
    message("src/${folder}: a folder without a layer in tests/include_layers.cmake")
    math(EXPR faults "${faults} + 1")
  endif()
endforeach()
foreach(folder IN LISTS known)
  if(NOT IS_DIRECTORY "${SRC}/${folder}")
    message("src/${folder}: in the layer table but not in src/")
    math(EXPR faults "${faults} + 1")
  endif()
endforeach()

file(GLOB_RECURSE files RELATIVE "${SRC}" "${SRC}/*")
list(SORT files)
set(checked 0)
foreach(file IN LISTS files)
  if(NOT file MATCHES "^([^/]+)/")
    continue()
  endif()
  set(own ${CMAKE_MATCH_1})
  if(NOT DEFINED layer_of_${own})
    continue()  # reported above
  endif()
  math(EXPR checked "${checked} + 1")
  file(STRINGS "${SRC}/${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]*/")
  foreach(line IN LISTS includes)
    if(NOT line MATCHES "#[ \t]*include[ \t]*\"(([^\"/]+)/[^\"]*)\"")
      continue()
    endif()
    set(header ${CMAKE_MATCH_1})
    set(target ${CMAKE_MATCH_2})
    if(target STREQUAL own OR NOT DEFINED layer_of_${target})
      continue()
    endif()
    if(NOT layer_of_${target} LESS layer_of_${own})
      message("src/${file}: #include \"${header}\": ${own} (layer ${layer_of_${own}}) "
              "may not include ${target} (layer ${layer_of_${target}})")
      math(EXPR faults "${faults} + 1")
    endif()
  endforeach()
endforeach()

if(checked EQUAL 0)
  message(FATAL_ERROR "include_layers: no file found under ${SRC}")
endif()
if(faults GREATER 0)
  message(FATAL_ERROR "include_layers: ${faults} fault(s) in the layers of src/")
endif()
message("include_layers: ${checked} files of src/ include only lower layers")
