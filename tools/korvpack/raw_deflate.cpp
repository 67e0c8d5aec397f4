#include "korvpack/raw_deflate.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <libdeflate.h>
#include <sched.h>
#include <zlib.h>

namespace korvpack {

namespace {

// Negative window bits ask zlib for a raw stream; 15 is the 32 KiB window.
constexpr int RAW_WINDOW_BITS = -15;
constexpr int MEMORY_LEVEL = 8;
constexpr std::size_t OUTPUT_CHUNK = 64 * 1024;
constexpr int MAX_LEVEL = 9;
constexpr std::size_t WINDOW_SIZE = 32 * 1024;
// Large enough that a block's restart costs next to nothing, small enough
// that a file of a few megabytes keeps every thread busy.
constexpr std::size_t ZLIB_BLOCK_SIZE = 128 * 1024;
// libdeflate's blocks start without history: larger, so that the loss
// stays small.
constexpr std::size_t BEST_BLOCK_SIZE = 512 * 1024;
constexpr int BEST_LIBDEFLATE_LEVEL = 12;
// Blocks compressed or waiting, per thread: bounds the memory.
constexpr std::size_t BLOCKS_IN_FLIGHT_PER_THREAD = 2;
// A non-final stored block of no bytes after the 3 header bits: the byte
// boundary a sync flush ends on.
constexpr unsigned char SYNC_MARKER[] = {0x00, 0x00, 0xFF, 0xFF};
constexpr unsigned STORED_HEADER_BITS = 3;

struct ZStream {
  z_stream z{};
  bool ready = false;
  explicit ZStream(int level) {
    ready = level >= 0 && level <= MAX_LEVEL &&
            deflateInit2(&z, level, Z_DEFLATED, RAW_WINDOW_BITS, MEMORY_LEVEL,
                         Z_DEFAULT_STRATEGY) == Z_OK;
  }
  ~ZStream() {
    if (ready) deflateEnd(&z);
  }
  ZStream(const ZStream&) = delete;
  ZStream& operator=(const ZStream&) = delete;
};

// One block's input, its dictionary and, once compressed, its piece.
struct Job {
  Bytes dictionary;
  Bytes input;
  bool last = false;
  Bytes piece;
  bool done = false;
  bool ok = false;
};

// A block of zlib's: from its dictionary, ended by a sync flush, or by the
// final block when it is the last.
bool deflate_block(ZStream& stream, Job& job) {
  z_stream& z = stream.z;
  if (deflateReset(&z) != Z_OK) return false;
  if (!job.dictionary.empty() &&
      deflateSetDictionary(&z, job.dictionary.data(), static_cast<uInt>(job.dictionary.size())) !=
          Z_OK) {
    return false;
  }
  job.piece.resize(deflateBound(&z, static_cast<uLong>(job.input.size())) + sizeof SYNC_MARKER + 1);
  z.next_in = job.input.data();
  z.avail_in = static_cast<uInt>(job.input.size());
  z.next_out = job.piece.data();
  z.avail_out = static_cast<uInt>(job.piece.size());
  const int status = deflate(&z, job.last ? Z_FINISH : Z_SYNC_FLUSH);
  const bool complete =
      job.last ? status == Z_STREAM_END : status == Z_OK && z.avail_in == 0 && z.avail_out != 0;
  job.piece.resize(job.piece.size() - z.avail_out);
  return complete;
}

// libdeflate ends every stream with the final bit set: in a block that is
// not the last, that bit is cleared and the stream continued to a byte
// boundary as a sync flush would. zlib's inflate finds where the final
// block starts and where the stream ends (Z_BLOCK stops at each block end).
bool continue_after(Bytes& piece) {
  z_stream z{};
  if (inflateInit2(&z, RAW_WINDOW_BITS) != Z_OK) return false;
  unsigned char scratch[OUTPUT_CHUNK];
  z.next_in = piece.data();
  z.avail_in = static_cast<uInt>(piece.size());
  // At each block end inflate says how many bits of the last byte it took
  // are left and whether the block was the final one; at the stream's end
  // it has dropped the padding bits, so the end is taken at the block end.
  constexpr int UNUSED_BITS = 7;
  constexpr int IN_FINAL_BLOCK = 64;
  constexpr int AT_BLOCK_END = 128;
  std::size_t finalHeaderBit = 0;
  std::size_t endBit = 0;
  int status = Z_OK;
  while (status == Z_OK) {
    z.next_out = scratch;
    z.avail_out = sizeof scratch;
    status = inflate(&z, Z_BLOCK);
    const std::size_t bit =
        (piece.size() - z.avail_in) * 8 - static_cast<unsigned>(z.data_type & UNUSED_BITS);
    if (status != Z_OK || (z.data_type & AT_BLOCK_END) == 0) continue;
    if ((z.data_type & IN_FINAL_BLOCK) != 0) {
      endBit = bit;
    } else {
      finalHeaderBit = bit;
    }
  }
  inflateEnd(&z);
  if (status != Z_STREAM_END || endBit == 0) return false;
  piece[finalHeaderBit / 8] &= static_cast<unsigned char>(~(1u << (finalHeaderBit % 8)));
  const std::size_t markerBit = endBit + STORED_HEADER_BITS;
  piece.resize((markerBit + 7) / 8, 0);
  if (endBit % 8 != 0 && endBit / 8 < piece.size()) {
    piece[endBit / 8] &= static_cast<unsigned char>((1u << (endBit % 8)) - 1);
  }
  piece.insert(piece.end(), std::begin(SYNC_MARKER), std::end(SYNC_MARKER));
  return true;
}

struct CompressorFree {
  void operator()(libdeflate_compressor* compressor) const {
    libdeflate_free_compressor(compressor);
  }
};
using LibdeflateCompressor = std::unique_ptr<libdeflate_compressor, CompressorFree>;

bool best_block(libdeflate_compressor* compressor, Job& job) {
  if (compressor == nullptr) return false;
  job.piece.resize(libdeflate_deflate_compress_bound(compressor, job.input.size()));
  const std::size_t size = libdeflate_deflate_compress(
      compressor, job.input.data(), job.input.size(), job.piece.data(), job.piece.size());
  if (size == 0) return false;
  job.piece.resize(size);
  return job.last || continue_after(job.piece);
}

}  // namespace

unsigned available_processors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) {
    return static_cast<unsigned>(CPU_COUNT(&set));
  }
  return std::max(1u, std::thread::hardware_concurrency());
}

struct RawDeflater::Stream {
  explicit Stream(int level) : zlib(level) {}
  ZStream zlib;
  unsigned char out[OUTPUT_CHUNK];
};

// The threads and the blocks in flight, oldest first.
struct RawDeflater::Blocks {
  Blocks(const DeflateSettings& s)
      : settings(s), blockSize(s.best ? BEST_BLOCK_SIZE : ZLIB_BLOCK_SIZE) {
    ready = settings.best || (settings.level >= 0 && settings.level <= MAX_LEVEL);
    if (!ready) return;
    for (unsigned i = 0; i < settings.threads; ++i) workers.emplace_back([this] { work(); });
  }
  ~Blocks() {
    {
      const std::lock_guard<std::mutex> lock(mutex);
      stopping = true;
    }
    wake.notify_all();
    for (std::thread& worker : workers) worker.join();
  }
  Blocks(const Blocks&) = delete;
  Blocks& operator=(const Blocks&) = delete;

  void work() {
    std::optional<ZStream> zlib;
    LibdeflateCompressor best;
    if (settings.best) {
      best.reset(libdeflate_alloc_compressor(BEST_LIBDEFLATE_LEVEL));
    } else {
      zlib.emplace(settings.level);
    }
    for (;;) {
      std::shared_ptr<Job> job;
      {
        std::unique_lock<std::mutex> lock(mutex);
        wake.wait(lock, [this] { return stopping || !queue.empty(); });
        if (queue.empty()) return;
        job = std::move(queue.front());
        queue.pop_front();
      }
      const bool ok =
          settings.best ? best_block(best.get(), *job) : zlib->ready && deflate_block(*zlib, *job);
      {
        const std::lock_guard<std::mutex> lock(mutex);
        job->ok = ok;
        job->done = true;
      }
      finished.notify_all();
    }
  }

  // Queues the block being filled; the next one starts from its end.
  void submit(bool last) {
    auto job = std::make_shared<Job>();
    job->input = std::move(filling);
    job->last = last;
    if (!settings.best) job->dictionary = history;
    history.insert(history.end(), job->input.begin(), job->input.end());
    if (history.size() > WINDOW_SIZE) history.erase(history.begin(), history.end() - WINDOW_SIZE);
    filling.clear();
    {
      const std::lock_guard<std::mutex> lock(mutex);
      queue.push_back(job);
    }
    wake.notify_one();
    inFlight.push_back(std::move(job));
  }

  // Hands the oldest block's piece to the sink once it is compressed.
  bool emit_oldest(const ChunkSink& sink) {
    std::shared_ptr<Job> job = std::move(inFlight.front());
    inFlight.pop_front();
    {
      std::unique_lock<std::mutex> lock(mutex);
      finished.wait(lock, [&job] { return job->done; });
    }
    return job->ok && (job->piece.empty() || sink(job->piece.data(), job->piece.size()));
  }

  bool feed(const unsigned char* data, std::size_t size, bool finish, const ChunkSink& sink) {
    const std::size_t limit = BLOCKS_IN_FLIGHT_PER_THREAD * workers.size();
    while (size > 0) {
      // A full block is queued only when more input follows it, so that the
      // last block is always the one that carries the final bit.
      if (filling.size() == blockSize) {
        submit(false);
        if (inFlight.size() >= limit && !emit_oldest(sink)) return false;
      }
      const std::size_t take = std::min(size, blockSize - filling.size());
      filling.insert(filling.end(), data, data + take);
      data += take;
      size -= take;
    }
    if (!finish) return true;
    submit(true);
    while (!inFlight.empty()) {
      if (!emit_oldest(sink)) return false;
    }
    return true;
  }

  const DeflateSettings settings;
  const std::size_t blockSize;
  bool ready = false;
  Bytes filling;  // the block being filled
  Bytes history;  // the last WINDOW_SIZE bytes before it
  std::deque<std::shared_ptr<Job>> inFlight;

  std::mutex mutex;
  std::condition_variable wake;      // a job is queued, or the threads stop
  std::condition_variable finished;  // a job is done
  std::deque<std::shared_ptr<Job>> queue;
  bool stopping = false;
  std::vector<std::thread> workers;
};

RawDeflater::RawDeflater(const DeflateSettings& settings) {
  if (settings.threads == 1 && !settings.best) {
    stream_ = std::make_unique<Stream>(settings.level);
  } else if (settings.threads >= 1 && settings.threads <= MAX_THREADS) {
    blocks_ = std::make_unique<Blocks>(settings);
  }
}

RawDeflater::RawDeflater(int level) : RawDeflater(DeflateSettings{level, false, 1}) {}

RawDeflater::~RawDeflater() = default;

bool RawDeflater::ready() const {
  return stream_ ? stream_->zlib.ready : blocks_ && blocks_->ready;
}

bool RawDeflater::feed(const unsigned char* data, std::size_t size, bool finish,
                       const ChunkSink& sink) {
  if (!ready()) return false;
  if (blocks_) return blocks_->feed(data, size, finish, sink);
  z_stream& z = stream_->zlib.z;
  // Callers feed pieces far below 4 GiB, so the input fits zlib's counter.
  z.next_in = const_cast<unsigned char*>(data);
  z.avail_in = static_cast<uInt>(size);
  const int flush = finish ? Z_FINISH : Z_NO_FLUSH;
  for (;;) {
    z.next_out = stream_->out;
    z.avail_out = static_cast<uInt>(OUTPUT_CHUNK);
    const int status = deflate(&z, flush);
    if (status == Z_STREAM_ERROR) return false;
    const std::size_t produced = OUTPUT_CHUNK - z.avail_out;
    if (produced > 0 && !sink(stream_->out, produced)) return false;
    if (finish ? status == Z_STREAM_END : z.avail_out != 0) return true;
  }
}

Bytes compress_raw(std::string_view data, const DeflateSettings& settings) {
  RawDeflater deflater(settings);
  Bytes out;
  const bool ok = deflater.feed(reinterpret_cast<const unsigned char*>(data.data()), data.size(),
                                true, [&out](const unsigned char* bytes, std::size_t size) {
                                  out.insert(out.end(), bytes, bytes + size);
                                  return true;
                                });
  if (!ok) out.clear();
  return out;
}

Bytes compress_raw(std::string_view data, int level) {
  return compress_raw(data, DeflateSettings{level, false, 1});
}

}  // namespace korvpack
