# Writes the manual page zuno(6) from the text the program prints for --help, so that the two
# never say different things, and compresses it as Debian's manuals are.
#   cmake -DZUNO=<program> -DOUT=<dir>/zuno.6 -DVERSION=<x.y.z> -P manpage.cmake  -> <dir>/zuno.6.gz
execute_process(COMMAND ${ZUNO} --help OUTPUT_VARIABLE help RESULT_VARIABLE code)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "zuno --help failed (${code})")
endif()
# roff: a backslash is \e, a minus is \-, a line may not begin with a dot or an apostrophe.
string(REPLACE "\\" "\\e" help "${help}")
string(REPLACE "-" "\\-" help "${help}")
string(REGEX REPLACE "\n([.'])" "\n\\\\&\\1" help "${help}")
# The first line is the synopsis; the rest is the options, as printed.
string(FIND "${help}" "\n" eol)
math(EXPR eol "${eol} + 1")
string(SUBSTRING "${help}" ${eol} -1 options)
file(WRITE ${OUT} ".TH ZUNO 6 \"\" \"zuno ${VERSION}\" \"Games\"
.SH NAME
zuno \\- a portrait brick\\-and\\-ball game
.SH SYNOPSIS
.B zuno
[\\fIoptions\\fR]
.SH DESCRIPTION
Aim from the bottom of the playfield and release a volley of balls. The balls fly in straight
lines, bounce off the walls and the numbered bricks, and every contact takes one point from a
brick. When the last ball has landed the board slides one row down; a brick that slides below
the bottom line ends the run. Besides the endless mode there are 120 challenges.
.PP
Without options the game opens a window. It also runs without one (\\fB\\-\\-headless\\fR),
the same game for the same seed, for tests and benchmarks.
.SH OPTIONS
.nf
${options}.fi
.SH FILES
.TP
.I $XDG_DATA_HOME/zuno
(else \\fI~/.local/share/zuno\\fR) the player's progress, settings and the remembered window.
.TP
.I /usr/share/zuno
the game's packaged data (levels, languages, settings.json).
")
execute_process(COMMAND gzip -9nf ${OUT} RESULT_VARIABLE code)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "cannot compress ${OUT}")
endif()
