// A report file that must not pass the layer check: it reaches up into the screens' library, and
// includes a header that belongs to no library.
#include "widgets/Prompt.h"
#include "report/Loose.h"
