/* A host that opens libmirvel.so at run time, as programs and other
   languages' FFIs do, instead of linking it: the loader must then find room
   for the library's thread-locals after start-up, which a library built with
   initial-exec thread-locals does not get. It resolves the C interface with
   dlsym, writes a small Markdown file as DOCX, reads that package back as
   Markdown, and runs one command that fails.

   Usage: dlopen_host LIBRARY WORK_FOLDER   (exits 0 when every check holds) */

#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

typedef int (*RunFunction)(const char* const*, size_t);
typedef size_t (*ReadFunction)(char*, size_t);

static RunFunction run;
static ReadFunction last_error;
static ReadFunction last_error_category;
static int failures;

static void fail(const char* what, const char* detail) {
  fprintf(stderr, "FAILED: %s%s%s\n", what, detail[0] != '\0' ? ": " : "", detail);
  ++failures;
}

static void* resolve(void* library, const char* name) {
  void* function = dlsym(library, name);
  if (function == NULL) {
    fprintf(stderr, "dlsym %s: %s\n", name, dlerror());
    exit(1);
  }
  return function;
}

/* Runs `mirvel ARGUMENTS...`; prints the stored failure when the status is not
   the expected one. */
static void run_command(const char* what, int expected_status, const char* const* arguments,
                        size_t count) {
  const int status = run(arguments, count);
  if (status != expected_status) {
    char error[4096] = "";
    char category[256] = "";
    last_error(error, sizeof error);
    last_error_category(category, sizeof category);
    fprintf(stderr, "%s returned %d: %s (%s)\n", what, status, error, category);
    fail(what, "unexpected status");
  }
}

/* The whole file at `path`, NUL-terminated, or NULL when it cannot be read. */
static char* read_file(const char* path, size_t* size) {
  FILE* file = fopen(path, "rb");
  if (file == NULL) return NULL;
  char* text = NULL;
  size_t length = 0;
  char chunk[4096];
  size_t got;
  while ((got = fread(chunk, 1, sizeof chunk, file)) > 0) {
    char* grown = realloc(text, length + got + 1);
    if (grown == NULL) break;
    text = grown;
    memcpy(text + length, chunk, got);
    length += got;
  }
  fclose(file);
  if (text == NULL) text = calloc(1, 1);
  if (text != NULL) text[length] = '\0';
  *size = length;
  return text;
}

static void join(char* out, size_t capacity, const char* folder, const char* name) {
  snprintf(out, capacity, "%s/%s", folder, name);
}

static void write_and_read_back(const char* folder) {
  char markdown[4096], docx[4096], read_back[4096];
  join(markdown, sizeof markdown, folder, "loaded.md");
  join(docx, sizeof docx, folder, "loaded.docx");
  join(read_back, sizeof read_back, folder, "loaded.out.md");
  remove(docx);
  remove(read_back);
  FILE* file = fopen(markdown, "w");
  if (file == NULL) {
    fail("creating the Markdown input", markdown);
    return;
  }
  fputs("# Opened at run time\n\nThe library *loaded* through dlopen.\n", file);
  fclose(file);

  const char* const write[] = {"mirvel", "write", markdown, docx, folder};
  run_command("write", 0, write, 5);
  size_t size = 0;
  char* package = read_file(docx, &size);
  if (package == NULL || size < 4 || memcmp(package, "PK\3\4", 4) != 0) {
    fail("write made no ZIP package", docx);
  }
  free(package);

  const char* const read_format[] = {"mirvel", "read-format", docx, read_back, folder};
  run_command("read-format", 0, read_format, 5);
  char* text = read_file(read_back, &size);
  if (text == NULL) {
    fail("read-format wrote no Markdown", read_back);
    return;
  }
  const char* const expected[] = {"# Opened at run time", "*loaded*", "through dlopen"};
  for (size_t i = 0; i < sizeof expected / sizeof expected[0]; ++i) {
    if (strstr(text, expected[i]) == NULL) fail("the Markdown read back lacks", expected[i]);
  }
  if (failures > 0) fprintf(stderr, "read back:\n%s\n", text);
  free(text);
}

static void failing_command(const char* folder) {
  char missing[4096], out[4096], expected_error[8192];
  join(missing, sizeof missing, folder, "missing.docx");
  join(out, sizeof out, folder, "missing.out.md");
  const char* const read_format[] = {"mirvel", "read-format", missing, out, folder};
  run_command("read-format of a missing file", 1, read_format, 5);
  snprintf(expected_error, sizeof expected_error,
           "Failed to read file: No such file or directory (os error 2) (kind: NotFound) (path: "
           "%s)",
           missing);
  char error[8192] = "";
  char category[256] = "";
  last_error(error, sizeof error);
  last_error_category(category, sizeof category);
  if (strcmp(error, expected_error) != 0) fail("the error text is", error);
  if (strcmp(category, "file-not-found") != 0) fail("the error category is", category);
}

int main(int argc, char** argv) {
  if (argc != 3) {
    fputs("usage: dlopen_host LIBRARY WORK_FOLDER\n", stderr);
    return 2;
  }
  void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (library == NULL) {
    fprintf(stderr, "dlopen: %s\n", dlerror());
    return 1;
  }
  run = (RunFunction)resolve(library, "mirvel_run");
  last_error = (ReadFunction)resolve(library, "mirvel_last_error");
  last_error_category = (ReadFunction)resolve(library, "mirvel_last_error_category");
  mkdir(argv[2], 0777); /* the checks below show a folder that cannot be made */
  write_and_read_back(argv[2]);
  failing_command(argv[2]);
  dlclose(library);
  return failures == 0 ? 0 : 1;
}
