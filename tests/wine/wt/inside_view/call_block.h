/* What the test and the reader it hooks into the program agree on: the
   message that runs a routine, and the block of the program's memory that
   carries the request in and the reply out. C, for the reader. */
#ifndef INSIDE_VIEW_CALL_BLOCK_H
#define INSIDE_VIEW_CALL_BLOCK_H

#include <windows.h>

/* Registered by both; wParam: where the routine lies from the reader's
   base, lParam: the block. */
#define InsideViewMessage "Molvane.InsideView.Call"

enum { BlockSize = 65536 };
/* The block's last bytes: RanMark once the routine has run, and its
   result. The texts use the bytes before them. */
struct Tail {
    DWORD ran, result;
};
enum { RanMark = 0x52414E21, ReplyRoom = BlockSize - sizeof(struct Tail) };

#endif
