// Compiled by the test OfficeLayers.UpwardIncludeDoesNotCompile with the include root of
// the lowest office layer: its own header is found, the mail layer's is not.
#include "office/base/office_routines.h"
#include "office/mail/mime_decode.h"
