// JUCE declares libjpeg's `boolean` itself only for its bundled copy; with the
// Windows RPC headers present, the system libjpeg's jconfig.h leaves it out.
#pragma GCC system_header
#if defined (__RPCNDR_H__)
typedef unsigned char boolean;
#endif
#include_next <jpeglib.h>
