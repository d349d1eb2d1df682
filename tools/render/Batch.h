#pragma once

#include "FileJob.h"

#include <functional>

namespace render
{
using FileJobFunction = std::function<FileResult (int index)>;
using DeliverFunction = std::function<void (int index, const FileResult& result)>;

// Runs the job of every index from 0 to count − 1, up to `jobs` at once, and
// hands each result to `deliver` on the calling thread in index order as soon
// as it and all before it are done. One job runs on the calling thread alone.
void runBatch (int count, int jobs, const FileJobFunction& job, const DeliverFunction& deliver);
} // namespace render
