#pragma once
/* The point-exchange library's C interface, for programs that load it at run
 * time. Every text is a zero-terminated Windows-1250 text, except file names,
 * which are passed in the file system's own encoding. Every entry point uses
 * the C calling convention.
 *
 *   void GetFormats(char* buffer, int32_t capacity)
 *       Writes the file-dialog filter of the file types the library reads
 *       ("description|patterns|..."), at most capacity - 1 bytes and a zero.
 *
 *   void ImportTxtSetup(int32_t skipHeader, int32_t detectSeparators,
 *                       const char* separator, const char* columns)
 *       Configures the text import: `columns` names the columns in file
 *       order (N number, X, Y, H height, K code, any other letter a column
 *       to skip), `separator` the field separator (" " means runs of blanks
 *       and tabs). With skipHeader not 0, a first line that holds no number
 *       at all is a header and skipped. With detectSeparators not 0, a line
 *       holding ";" is split at ";", and a line that does not read with
 *       blanks and tabs is tried with ",".
 *
 *   void LoadGeoPntBase(ZbiorioPointCallback callback, const char* fileName)
 *       Reads the point file and calls back once per point, in file order,
 *       before returning. A missing height is delivered as 1e20, a missing
 *       code as an empty text.
 *
 *       A text file is read as UTF-16 or UTF-8 when it starts with that
 *       byte-order mark, as UTF-8 when its bytes are well-formed UTF-8 of
 *       characters Windows-1250 holds, and as Windows-1250 otherwise. X and
 *       Y are read within +-1e8 m and H within +-1e5 m (or exactly 1e20,
 *       no height); a line with a number beyond them, or one that is not
 *       finite, is not read. A comma-separated line that also reads as a
 *       point with decimal commas ("7,5712345,12,6543210,50") is not read
 *       either.
 *
 *   int32_t GetRejectedLines(int32_t* lineNumbers, int32_t capacity)
 *       After LoadGeoPntBase: the number of lines that could not be read as
 *       points (blank, comment and header lines excepted), with the first
 *       of their 1-based line numbers, at most `capacity`, copied into
 *       lineNumbers (which may be null when capacity is 0).
 *
 *   int32_t GetReplacedLines(int32_t* lineNumbers, int32_t capacity)
 *       After LoadGeoPntBase, as GetRejectedLines: the points delivered
 *       whose number or code held characters that Windows-1250 lacks,
 *       malformed bytes of a UTF-8 or UTF-16 file, or one of the five bytes
 *       Windows-1250 leaves unassigned; each is "?" for the program.
 *
 * Threads: the settings of ImportTxtSetup and the reports of the last import
 * are kept per calling thread. Several threads may import at once, each
 * calling ImportTxtSetup, LoadGeoPntBase and the report functions itself.
 *
 *   int32_t GetLoadError(void)
 *       After LoadGeoPntBase on the same thread: 0 when the file was read to
 *       its end, else the system's error number (errno) of the failure to
 *       open or read it. A file that holds no points but was read answers 0.
 *
 *   void SetReadThreads(int32_t threads)
 *       For the later imports of the calling thread: 1 reads the file in
 *       that thread alone; 0 (the default) lets the library read it in
 *       parts, several at once, in threads of its own and in the caller's,
 *       on a machine with more than one core. The points still reach the
 *       callback in the calling thread, in file order, and the points and
 *       reports are the same either way.
 */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef void (*ZbiorioPointCallback)(const char* nr, const char* code, double x, double y, double h);

typedef void (*ZbiorioGetFormats)(char* buffer, int32_t capacity);
typedef void (*ZbiorioImportTxtSetup)(int32_t skipHeader, int32_t detectSeparators, const char* separator,
                                      const char* columns);
typedef void (*ZbiorioLoadGeoPntBase)(ZbiorioPointCallback callback, const char* fileName);
typedef int32_t (*ZbiorioGetRejectedLines)(int32_t* lineNumbers, int32_t capacity);
typedef int32_t (*ZbiorioGetLoadError)(void);
typedef int32_t (*ZbiorioGetReplacedLines)(int32_t* lineNumbers, int32_t capacity);
typedef void (*ZbiorioSetReadThreads)(int32_t threads);

#ifdef __cplusplus
}
#endif
