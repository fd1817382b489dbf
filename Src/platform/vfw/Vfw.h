#pragma once
// The AVI file interface the recorder is written against, over our own RIFF AVI writer: one
// video stream per file, frames compressed to Motion-JPEG or stored as full frames. The
// compression dialog has no window here; it accepts the compressor its options already name.
#include "platform/vfw/BitmapInfoHeader.h"
#include "platform/win32/WinTypes.h"

#define mmioFOURCC(a, b, c, d) \
  ((DWORD)(BYTE)(a) | ((DWORD)(BYTE)(b) << 8) | ((DWORD)(BYTE)(c) << 16) | ((DWORD)(BYTE)(d) << 24))

#define streamtypeVIDEO mmioFOURCC('v', 'i', 'd', 's')
// Full frames, uncompressed.
#define comptypeDIB mmioFOURCC('D', 'I', 'B', ' ')
#define comptypeMJPG mmioFOURCC('M', 'J', 'P', 'G')

#define OF_WRITE 0x00000001u
#define OF_CREATE 0x00001000u

#define AVIIF_KEYFRAME 0x00000010u

#define MAKE_AVIERR(error) ((HRESULT)(0x80040000u | (0x4000u + (error))))
#define AVIERR_OK 0
#define AVIERR_UNSUPPORTED MAKE_AVIERR(101)
#define AVIERR_BADFORMAT MAKE_AVIERR(102)
#define AVIERR_MEMORY MAKE_AVIERR(103)
#define AVIERR_BADPARAM MAKE_AVIERR(106)
#define AVIERR_BADHANDLE MAKE_AVIERR(108)
#define AVIERR_FILEREAD MAKE_AVIERR(109)
#define AVIERR_FILEWRITE MAKE_AVIERR(110)
#define AVIERR_FILEOPEN MAKE_AVIERR(111)
#define AVIERR_NOCOMPRESSOR MAKE_AVIERR(113)
#define AVIERR_READONLY MAKE_AVIERR(114)
#define REGDB_E_CLASSNOTREG ((HRESULT)0x80040154)

struct AVISTREAMINFO {
  DWORD fccType;
  DWORD fccHandler;
  DWORD dwFlags;
  DWORD dwCaps;
  WORD wPriority;
  WORD wLanguage;
  DWORD dwScale;
  DWORD dwRate;  // dwRate / dwScale frames a second
  DWORD dwStart;
  DWORD dwLength;
  DWORD dwInitialFrames;
  DWORD dwSuggestedBufferSize;
  DWORD dwQuality;
  DWORD dwSampleSize;
  RECT rcFrame;
  DWORD dwEditCount;
  DWORD dwFormatChangeCount;
  CHAR szName[64];
};

struct AVICOMPRESSOPTIONS {
  DWORD fccType;
  DWORD fccHandler;  // 0: the dialog's default, Motion-JPEG
  DWORD dwKeyFrameEvery;
  DWORD dwQuality;  // 1 .. 10000; anything else takes the default
  DWORD dwBytesPerSecond;
  DWORD dwFlags;
  LPVOID lpFormat;
  DWORD cbFormat;
  LPVOID lpParms;
  DWORD cbParms;
  DWORD dwInterleaveEvery;
};
typedef AVICOMPRESSOPTIONS* LPAVICOMPRESSOPTIONS;

struct IAVIFile;
struct IAVIStream;
typedef IAVIFile* PAVIFILE;
typedef IAVIStream* PAVISTREAM;

// 1.10 in the high word.
DWORD VideoForWindowsVersion();
void AVIFileInit();
void AVIFileExit();
// Only new files for writing: mode must hold OF_WRITE. The file is complete once the file and
// every stream of it have been released.
HRESULT AVIFileOpen(PAVIFILE* file, LPCSTR fileName, UINT mode, GUID* handler);
HRESULT AVIFileCreateStream(PAVIFILE file, PAVISTREAM* stream, AVISTREAMINFO* info);
ULONG AVIFileRelease(PAVIFILE file);
// TRUE when every stream's options name a compressor we have, FALSE as a cancelled dialog.
BOOL AVISaveOptions(HWND owner, UINT flags, int streams, PAVISTREAM* stream, LPAVICOMPRESSOPTIONS* options);
HRESULT AVISaveOptionsFree(int streams, LPAVICOMPRESSOPTIONS* options);
HRESULT AVIMakeCompressedStream(PAVISTREAM* compressed, PAVISTREAM source, AVICOMPRESSOPTIONS* options, GUID* handler);
// A compressed stream takes the format of the frames it is given: 24-bit bitmaps.
HRESULT AVIStreamSetFormat(PAVISTREAM stream, LONG position, LPVOID format, LONG formatSize);
// Frames are appended in order, one sample each.
HRESULT AVIStreamWrite(PAVISTREAM stream, LONG start, LONG samples, LPVOID buffer, LONG bufferSize, DWORD flags,
                       LONG* samplesWritten, LONG* bytesWritten);
ULONG AVIStreamRelease(PAVISTREAM stream);
