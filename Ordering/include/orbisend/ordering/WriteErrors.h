// A disk that fills and a file size limit (ulimit -f) as the programs meet them: a write
// that fails. By default the kernel ends a process that writes past its file size limit with
// SIGXFSZ, before it can say a word or record what it did; ignored, the write fails with
// EFBIG, which every writer reports like a full disk.
#pragma once

#include "lumetra/Status.h"

namespace orbisend {

// The status of a write that found no room: the disk or its quota full, or the file size
// limit reached ("There is not enough space on the disk").
inline constexpr lumetra::HRESULT kDiskFull = static_cast<lumetra::HRESULT>(0x80070070u);

// Makes a write past the file size limit fail with EFBIG instead of ending the process.
// Called once at the start of a program.
void IgnoreFileSizeSignal();

// Whether an error number of a write means that there was no room for it.
bool IsNoRoomError(int error);

} // namespace orbisend
