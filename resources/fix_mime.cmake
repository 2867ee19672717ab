# wxrc takes the icon's MIME type from the build machine's MIME database, which
# differs between machines; the program registers it as "image/x-icon" always.
file(READ "${FILE}" text)
string(REGEX REPLACE "(\\$mainicon\\.ico\"\\), xml_res_file_[0-9]+, xml_res_size_[0-9]+, wxT\\()\"[^\"]*\"" "\\1\"image/x-icon\"" text "${text}")
if(NOT text MATCHES "mainicon\\.ico\"\\), xml_res_file_[0-9]+, xml_res_size_[0-9]+, wxT\\(\"image/x-icon\"\\)")
  message(FATAL_ERROR "Could not set the icon's MIME type in ${FILE}")
endif()
file(WRITE "${FILE}" "${text}")
