#pragma once
// A header of the screens' library.
