/* Character classes of the SAM8 runtime, for the characters of the 7-bit ASCII set: a value
   from 128 to 255, and EOF, is in no class, and tolower and toupper give it back unchanged. */
#ifndef CTYPE_H
#define CTYPE_H

int isalnum(int);
int isalpha(int);
int iscntrl(int);
int isdigit(int);
int isgraph(int);
int islower(int);
int isprint(int);
int ispunct(int);
int isspace(int);
int isupper(int);
int isxdigit(int);
int tolower(int);
int toupper(int);

#endif
