# Writes the main document part INPUT without its body's blocks: the XML
# declaration, the root element with its namespace declarations, and the body
# holding only the section properties, which are all a document written from
# it takes of that part.
#   cmake -DINPUT=document.xml -DOUTPUT=section.xml -P section_part.cmake
file(READ "${INPUT}" document)
string(REGEX MATCH "^<\\?xml[^>]*\\?>[\r\n]*" declaration "${document}")
string(REGEX MATCH "<w:document[^>]*>" root "${document}")
string(REGEX MATCH "<w:sectPr[ />].*</w:body>" section "${document}")
if(root STREQUAL "" OR section STREQUAL "")
  message(FATAL_ERROR "${INPUT}: no root element or no section properties at the end of the body")
endif()
file(WRITE "${OUTPUT}.tmp" "${declaration}${root}<w:body>${section}</w:document>\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
