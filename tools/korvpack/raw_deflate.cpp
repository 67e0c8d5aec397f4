#include "korvpack/raw_deflate.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <sched.h>

#include "korvpack/deflate_block.h"

namespace korvpack {

namespace {

constexpr int MAX_LEVEL = 9;
// Input read and not yet taken, per compressing thread, as whole blocks and
// at least two: a thread finds the next block ready while the oldest is
// still compressed elsewhere, and the memory stays bounded.
constexpr std::size_t IN_FLIGHT_BYTES_PER_THREAD = 512 * 1024;
constexpr std::size_t MIN_BLOCKS_IN_FLIGHT_PER_THREAD = 2;

BlockMethod method_of(const DeflateSettings& settings) {
  if (settings.best) return BlockMethod::Libdeflate;
  return settings.threads == 1 ? BlockMethod::ZlibStream : BlockMethod::ZlibBlocks;
}

// A block on its way: read, compressed, taken. A source that could not be
// read ends in a job of its reader's error, which is never compressed.
struct Job {
  DeflateBlock block;
  std::size_t inputSize = 0;
  Bytes piece;
  bool done = false;
  bool ok = false;
  std::optional<korvi::Problem> readError;
};

}  // namespace

unsigned available_processors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) {
    return static_cast<unsigned>(CPU_COUNT(&set));
  }
  return std::max(1u, std::thread::hardware_concurrency());
}

struct DeflatePipeline::State {
  State(const DeflateSettings& settings, std::size_t count, SourceReader reader)
      : method(method_of(settings)),
        level(settings.level),
        blockSize(settings.best ? BEST_BLOCK_SIZE : ZLIB_BLOCK_SIZE),
        window(std::max(MIN_BLOCKS_IN_FLIGHT_PER_THREAD, IN_FLIGHT_BYTES_PER_THREAD / blockSize) *
               settings.threads),
        sources(count),
        read(std::move(reader)) {
    ready = settings.threads >= 1 && settings.threads <= MAX_THREADS &&
            (settings.best || (settings.level >= 0 && settings.level <= MAX_LEVEL));
    if (!ready) return;
    for (unsigned i = 0; i < settings.threads; ++i) workers.emplace_back([this] { compress(); });
    readerThread = std::thread([this] { read_all(); });
  }
  ~State() {
    {
      const std::lock_guard<std::mutex> lock(mutex);
      stopping = true;
    }
    queued.notify_all();
    room.notify_all();
    if (readerThread.joinable()) readerThread.join();
    for (std::thread& worker : workers) worker.join();
  }
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  // The compressing threads: any block, in the order read (zlib's stream
  // has one thread, so its blocks are compressed in order).
  void compress() {
    BlockCompressor compressor(method, level);
    // Room for a block's worst case, kept from block to block: each piece
    // then takes only the bytes it has.
    Bytes scratch;
    for (;;) {
      std::shared_ptr<Job> job;
      {
        std::unique_lock<std::mutex> lock(mutex);
        queued.wait(lock, [this] { return stopping || !toCompress.empty(); });
        if (stopping) return;
        job = std::move(toCompress.front());
        toCompress.pop_front();
      }
      const bool ok = compressor.compress(job->block, scratch);
      if (ok) job->piece.assign(scratch.begin(), scratch.end());
      // What is compressed needs its input no more.
      Bytes().swap(job->block.input);
      Bytes().swap(job->block.dictionary);
      {
        const std::lock_guard<std::mutex> lock(mutex);
        job->ok = ok;
        job->done = true;
      }
      finished.notify_all();
    }
  }

  // The reading thread: each source cut into blocks. A full block is
  // queued only when more input follows it, so that the last block is
  // always the one that ends the stream.
  void read_all() {
    for (std::size_t index = 0; index < sources; ++index) {
      Bytes filling;
      Bytes history;  // the last DEFLATE_WINDOW_SIZE bytes before `filling`
      bool first = true;
      const SourceBytes consume = [&](const unsigned char* data, std::size_t size, bool last) {
        while (size > 0) {
          if (filling.size() == blockSize && !post(filling, history, first, false)) return false;
          const std::size_t take = std::min(size, blockSize - filling.size());
          filling.insert(filling.end(), data, data + take);
          data += take;
          size -= take;
        }
        return !last || post(filling, history, first, true);
      };
      if (korvi::Problem problem = read(index, consume)) {
        post_error(std::move(problem));
        break;
      }
    }
    {
      const std::lock_guard<std::mutex> lock(mutex);
      readingDone = true;
    }
    finished.notify_all();
  }

  // Queues the block in `filling` once the window has room; the next one
  // starts from its end. False when the pipeline is closing.
  bool post(Bytes& filling, Bytes& history, bool& first, bool last) {
    {
      std::unique_lock<std::mutex> lock(mutex);
      room.wait(lock, [this] { return stopping || inOrder.size() < window; });
      if (stopping) return false;
    }
    auto job = std::make_shared<Job>();
    job->inputSize = filling.size();
    job->block.first = first;
    job->block.last = last;
    if (method == BlockMethod::ZlibBlocks) {
      job->block.dictionary = history;
      history.insert(history.end(), filling.begin(), filling.end());
      if (history.size() > DEFLATE_WINDOW_SIZE) {
        history.erase(history.begin(), history.end() - DEFLATE_WINDOW_SIZE);
      }
    }
    job->block.input = std::move(filling);
    filling.clear();
    filling.reserve(blockSize);
    first = false;
    {
      const std::lock_guard<std::mutex> lock(mutex);
      toCompress.push_back(job);
      inOrder.push_back(std::move(job));
    }
    queued.notify_one();
    return true;
  }

  void post_error(korvi::Problem error) {
    auto job = std::make_shared<Job>();
    job->readError = std::move(error);
    job->done = true;
    {
      const std::lock_guard<std::mutex> lock(mutex);
      if (stopping) return;
      inOrder.push_back(std::move(job));
    }
    finished.notify_all();
  }

  korvi::Problem take_stream(const PieceSink& sink, const std::string& what) {
    for (;;) {
      std::shared_ptr<Job> job;
      {
        std::unique_lock<std::mutex> lock(mutex);
        finished.wait(lock,
                      [this] { return inOrder.empty() ? readingDone : inOrder.front()->done; });
        // Every source read and taken: there is no further stream.
        if (inOrder.empty()) return what + ": failed";
        job = std::move(inOrder.front());
        inOrder.pop_front();
      }
      room.notify_one();
      if (job->readError) return *job->readError;
      if (!job->ok || !sink(job->piece.data(), job->piece.size(), job->inputSize)) {
        return what + ": compression failed";
      }
      if (job->block.last) return {};
    }
  }

  const BlockMethod method;
  const int level;
  const std::size_t blockSize;
  const std::size_t window;
  const std::size_t sources;
  const SourceReader read;
  bool ready = false;

  std::mutex mutex;
  std::condition_variable queued;    // a block to compress, or closing
  std::condition_variable finished;  // a block compressed, or a read failed
  std::condition_variable room;      // a block taken, or closing
  std::deque<std::shared_ptr<Job>> toCompress;
  std::deque<std::shared_ptr<Job>> inOrder;  // read and not yet taken
  bool stopping = false;
  bool readingDone = false;
  std::vector<std::thread> workers;
  std::thread readerThread;
};

DeflatePipeline::DeflatePipeline(const DeflateSettings& settings, std::size_t sources,
                                 SourceReader read)
    : state_(std::make_unique<State>(settings, sources, std::move(read))) {}

DeflatePipeline::~DeflatePipeline() = default;

bool DeflatePipeline::ready() const { return state_->ready; }

korvi::Problem DeflatePipeline::take_stream(const PieceSink& sink, const std::string& what) {
  if (!ready()) return what + ": compression failed";
  return state_->take_stream(sink, what);
}

Bytes compress_raw(std::string_view data, const DeflateSettings& settings) {
  DeflatePipeline pipeline(
      settings, 1, [data](std::size_t, const SourceBytes& consume) -> korvi::Problem {
        if (consume(reinterpret_cast<const unsigned char*>(data.data()), data.size(), true))
          return {};
        return "the data: read stopped";
      });
  Bytes out;
  const korvi::Problem problem = pipeline.take_stream(
      [&out](const unsigned char* bytes, std::size_t size, std::size_t) {
        out.insert(out.end(), bytes, bytes + size);
        return true;
      },
      "the data");
  if (problem) out.clear();
  return out;
}

Bytes compress_raw(std::string_view data, int level) {
  return compress_raw(data, DeflateSettings{level, false, 1});
}

}  // namespace korvpack
