# Writes the headless client's manual pages from its own help, as git has them: lumetra.1
# for the program, with every command in its SEE ALSO, and lumetra-COMMAND.1 for each
# command listed by 'lumetra --help'. Run with cmake -P and
#   PROGRAM   the lumetra program        HELP2MAN  the help2man program
#   VERSION   the project's version      FOLDER    where the pages go (emptied first)
#   STAMP     touched when all pages are written
cmake_minimum_required(VERSION 3.20)

execute_process(COMMAND ${PROGRAM} --help OUTPUT_VARIABLE overview RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --help failed: ${status}")
endif()

# The command lines of the overview: "  NAME   Summary."
set(commands)
set(in_commands FALSE)
string(REPLACE "\n" ";" lines "${overview}")
foreach(line IN LISTS lines)
  if(line STREQUAL "commands:")
    set(in_commands TRUE)
  elseif(in_commands AND line MATCHES "^  ([a-z][a-z-]*) +(.+)$")
    list(APPEND commands ${CMAKE_MATCH_1})
    set(summary_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
  elseif(in_commands AND line STREQUAL "")
    break()
  endif()
endforeach()
if(NOT commands)
  message(FATAL_ERROR "${PROGRAM} --help lists no commands")
endif()

file(REMOVE_RECURSE ${FOLDER})
file(MAKE_DIRECTORY ${FOLDER})

function(write_page page version_string name include)
  execute_process(
    COMMAND ${HELP2MAN} --no-info --no-discard-stderr ${ARGN}
            --version-string=${version_string} --source=lumetra\ ${VERSION}
            --name=${name} --include=${include} --output=${FOLDER}/${page}.1 ${PROGRAM}
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "help2man could not write ${page}.1")
  endif()
endfunction()

file(WRITE ${FOLDER}/.see-lumetra "[SEE ALSO]\n.BR lumetra (1)\n")
set(see_also "[SEE ALSO]\n")
list(LENGTH commands count)
set(n 0)
foreach(command IN LISTS commands)
  math(EXPR n "${n} + 1")
  # A manual page's name line reads in lower case without a full stop.
  string(REGEX REPLACE "\\.$" "" name "${summary_${command}}")
  string(SUBSTRING "${name}" 0 1 first)
  string(SUBSTRING "${name}" 1 -1 rest)
  string(TOLOWER "${first}" first)
  write_page(lumetra-${command} "lumetra-${command} ${VERSION}" "${first}${rest}"
    ${FOLDER}/.see-lumetra "--help-option=${command} --help")
  if(n LESS count)
    string(APPEND see_also ".BR lumetra\\-${command} (1),\n")
  else()
    string(APPEND see_also ".BR lumetra\\-${command} (1)\n")
  endif()
endforeach()
file(WRITE ${FOLDER}/.see-commands "${see_also}")
write_page(lumetra "lumetra ${VERSION}" "order photo prints from a terminal"
  ${FOLDER}/.see-commands)
file(REMOVE ${FOLDER}/.see-lumetra ${FOLDER}/.see-commands)
file(TOUCH ${STAMP})
