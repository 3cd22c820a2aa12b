# Refuses a non-ASCII character inside a Latin-1 literal (QLatin1String,
# QLatin1StringView, QLatin1Char, "..."_L1): the source is UTF-8, so such a
# literal holds the bytes of the UTF-8 form read as Latin-1, a different text
# that never equals what the user sees.
# Usage: cmake -DLIST=<file with one path a line> -DSTAMP=<file> -P CheckLatin1.cmake
file(STRINGS "${LIST}" _files)
set(_erros "")
foreach(_f IN LISTS _files)
  if(NOT EXISTS "${_f}")
    continue()
  endif()
  file(READ "${_f}" _texto)
  string(REGEX MATCHALL "QLatin1(String|StringView|Char)\\((\"([^\"\\\\\n]|\\\\.)*\"|'([^'\\\\\n]|\\\\.)*')|\"([^\"\\\\\n]|\\\\.)*\"_L1" _literais "${_texto}")
  foreach(_l IN LISTS _literais)
    if(_l MATCHES "[^ -~]")
      string(APPEND _erros "\n  ${_f}: ${_l}")
    endif()
  endforeach()
endforeach()
if(_erros)
  message(FATAL_ERROR "Latin-1 literals with non-ASCII characters (write u\"...\"_s or QStringLiteral):${_erros}")
endif()
file(TOUCH "${STAMP}")
