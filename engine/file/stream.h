// Byte streams over a resource or a plain file.
#pragma once

#include <cstdint>
#include <cstdio>

#include "quarlo/abi.h"

namespace quarlo {

struct StreamMode {
  enum : int64_t { Read = 0, Write = 1, Append = 2 };
};
struct SeekOrigin {
  enum : int64_t { Begin = 0, Cur = 1, End = 2 };
};

struct Stream {
  ObjectHeader header;
  uint64_t isPack;   // 1 when made by LoadPackStream
  int64_t mode;      // StreamMode as passed; 0 for pack streams
  FILE* file;        // none for a pack stream in release mode
  int64_t entry;     // the pack entry (pack streams in release mode)
  int64_t pos;       // absolute pack position of the next byte (same)
  int64_t splitNum;  // split characters of the text readers
  char16_t* splitChars;
  char16_t* path;    // a file stream's path, NUL-ended, for the texts of write errors
};

// Writes the bytes to a stream opened for writing and hands them to the system at once, so
// that a full disk or a file-size limit raises 3005 with the path here, not lost at close.
void WriteStreamBytes(Stream* stream, const void* bytes, size_t n);

// Reads up to n bytes into buffer and returns how many arrived.
int64_t ReadStreamRaw(Stream* stream, void* buffer, int64_t n);
// The destructor slot: closes the file and frees the split characters.
void ReleaseStream(void* stream);

}  // namespace quarlo
