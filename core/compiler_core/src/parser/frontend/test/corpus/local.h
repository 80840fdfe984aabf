/*
 * Gives an including file one macro and one bare word, guarded against repeated inclusion.
 */
#ifndef LOCAL_H
#define LOCAL_H
#define LOCAL_VALUE local
local_header_body
#endif
