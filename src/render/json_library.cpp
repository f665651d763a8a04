// Boost.JSON compiled into the program with its flags, so the parser inlines across its own
// pieces (the shared library's calls between them cost a tenth of an export's time).
#include <boost/json/src.hpp>
