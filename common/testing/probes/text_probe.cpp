// Writes its argument, a name beyond ASCII, through each of the C library's
// writing calls in turn, a line each: whole, and a byte a call, so that
// every character of the name is cut between two calls.
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  const char* name = argc > 1 ? argv[1] : "";
  const size_t length = strlen(name);
  printf("printf %s\n", name);
  fprintf(stderr, "stderr %s\n", name);
  fputs("fputs ", stdout);
  fputs(name, stdout);
  fputc('\n', stdout);
  fputs("puts ", stdout);
  puts(name);
  fputs("fputc ", stdout);
  for (size_t i = 0; i < length; ++i) fputc(name[i], stdout);
  fputs("\nputchar ", stdout);
  for (size_t i = 0; i < length; ++i) putchar(name[i]);
  fputs("\nfwrite ", stdout);
  for (size_t i = 0; i < length; ++i) fwrite(name + i, 1, 1, stdout);
  fputc('\n', stdout);
  fputs("putc ", stderr);
  for (size_t i = 0; i < length; ++i) putc(name[i], stderr);
  putc('\n', stderr);
  return 0;
}
