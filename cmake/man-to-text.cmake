# Renders a manual page as plain text with CR LF line ends, for Windows.
# usage: cmake -DGROFF=<groff> -DPAGE=<page.1> -DTEXT=<page.txt> -P man-to-text.cmake
execute_process(COMMAND ${GROFF} -man -Tascii -P-cbou ${PAGE}
    OUTPUT_VARIABLE text COMMAND_ERROR_IS_FATAL ANY)
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${TEXT} "${text}")
