/*
 * Brings a run directory up to date with a list of products, keeping a stamp file between calls.
 * Generate builds one GenerationRun, which loads the old stamp, then lets worker threads pass the
 * plain products through Make. Once they have joined, MakeDrawn handles the drawn products on the
 * calling thread and Finish writes the new stamp. The threads share the new stamp and the report
 * under one lock, while the old stamp stays unchanged after construction and is read without it.
 */
#include "RunDirectory.h"

#include <atomic>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include "StopSignals.h"
#include "platform/AtomicFile.h"
#include "platform/PathResolver.h"

namespace contentgen {

namespace {

constexpr char kStampName[] = "contentgen.stamp";

struct StampEntry {
  // The path as the product named it; DiskPath turns it into a disk path at each use.
  std::string path;
  uint64_t size = 0, hash = 0;
};

struct Stamp {
  std::string identity;
  std::map<std::string, std::vector<StampEntry>> products;
};

// A missing or empty file gives an empty stamp, so nothing counts as known. After the identity
// line, each line holds product, path, then size and hash, split by tabs and a space; lines that
// don't parse are skipped.
Stamp readStamp(const std::string& path) {
  Stamp stamp;
  std::ifstream in(path);
  std::string line;
  if (!std::getline(in, stamp.identity)) return {};
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string product;
    StampEntry entry;
    if (std::getline(fields, product, '\t') && std::getline(fields, entry.path, '\t') &&
        (fields >> entry.size >> entry.hash))
      stamp.products[product].push_back(entry);
  }
  return stamp;
}

std::string stampText(const Stamp& stamp) {
  std::ostringstream out;
  out << stamp.identity << '\n';
  // The map is sorted by product name, so the order in which threads finish doesn't alter the
  // text.
  for (const auto& [product, entries] : stamp.products)
    for (const StampEntry& entry : entries) out << product << '\t' << entry.path << '\t' << entry.size << ' ' << entry.hash << '\n';
  return out.str();
}

bool readFile(const std::string& path, std::string& bytes) {
  bool exists = false;
  return ReadWholeFile(path, bytes, exists) && exists;
}

bool upToDate(const std::string& runDirectory, const std::vector<StampEntry>& entries) {
  // A product that made no files leaves no stamp lines, so it is made on every run.
  if (entries.empty()) return false;
  for (const StampEntry& entry : entries) {
    std::string bytes;
    if (!readFile(DiskPath(runDirectory, entry.path), bytes) || bytes.size() != entry.size ||
        ContentHash(bytes) != entry.hash)
      return false;
  }
  return true;
}

bool writeFile(const std::string& runDirectory, const GeneratedFile& file, std::string& error) {
  std::string path = DiskPath(runDirectory, file.path);
  StopHold whole;  // a stop leaves no half-written file behind
  std::error_code code;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), code);
  // The error code is tested, not the return value, which is also false when the folder already
  // exists.
  if (code || !ReplaceFile(path, file.bytes)) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

// One call of Generate: the stamp it started from, the one it writes, and its report.
class GenerationRun {
 public:
  GenerationRun(std::string runDirectory, const std::string& identity)
      : m_runDirectory(std::move(runDirectory)), m_next{identity, {}} {
    std::error_code code;
    std::filesystem::create_directories(m_runDirectory, code);
    m_old = readStamp(stampPath());
    if (m_old.identity != identity) m_old.products.clear();
  }

  // Skips the product when its files are as stamped, unless `remake`; otherwise makes and writes it.
  void Make(const Product& product, bool remake) {
    auto known = m_old.products.find(product.name);
    if (!remake && known != m_old.products.end() && upToDate(m_runDirectory, known->second)) {
      std::lock_guard<std::mutex> guard(m_lock);
      m_next.products[product.name] = known->second;
      m_report.skipped.push_back(product.name);
      return;
    }
    std::vector<StampEntry> entries;
    std::string error;
    // Made outside the lock so that products can run in parallel; only the recording below is
    // serialised.
    bool written = makeAndWrite(product, entries, error);
    std::lock_guard<std::mutex> guard(m_lock);
    if (written) {
      m_next.products[product.name] = std::move(entries);
      m_report.made.push_back(product.name);
    } else {
      // A failed product stays out of the new stamp, so the next run makes it again even if some
      // of its files were written.
      m_report.ok = false;
      m_report.errors.push_back(product.name + ": " + error);
    }
  }

  // The drawn products read the others' files by the engine's relative names: they are made one
  // at a time from inside the run directory, and drawn again whenever any of those was remade.
  void MakeDrawn(const std::vector<const Product*>& drawn) {
    if (drawn.empty()) return;
    // Taken before the loop, so one drawn product being made doesn't force the next.
    bool othersMade = !m_report.made.empty();
    std::error_code code;
    std::filesystem::path before = std::filesystem::current_path(code);
    std::filesystem::current_path(m_runDirectory, code);
    for (const Product* product : drawn) {
      if (code) {
        m_report.ok = false;
        m_report.errors.push_back(product->name + ": cannot enter " + m_runDirectory);
      } else {
        Make(*product, othersMade);
      }
    }
    std::filesystem::current_path(before, code);
  }

  // Call last and once, as it moves the report out. The stamp is written even after failures, so
  // the products that succeeded can be skipped next time.
  GenerationReport Finish() {
    StopHold whole;
    if (!ReplaceFile(stampPath(), stampText(m_next))) {
      m_report.ok = false;
      m_report.errors.push_back("cannot write " + stampPath());
    }
    return std::move(m_report);
  }

 private:
  std::string stampPath() const { return m_runDirectory + "/" + kStampName; }

  bool makeAndWrite(const Product& product, std::vector<StampEntry>& entries, std::string& error) const {
    FileList files;
    try {
      product.make(files);
    } catch (const std::exception& failure) {
      error = failure.what();
      return false;
    }
    for (const GeneratedFile& file : files) {
      if (!writeFile(m_runDirectory, file, error)) return false;
      entries.push_back({file.path, file.bytes.size(), ContentHash(file.bytes)});
    }
    return true;
  }

  std::string m_runDirectory;
  Stamp m_old, m_next;
  std::mutex m_lock;
  GenerationReport m_report;
};

}  // namespace

uint64_t ContentHash(const std::string& bytes) {
  uint64_t hash = 0xCBF29CE484222325ull;
  // The unsigned char matters: a signed one would extend bytes from 0x80 up and change the hash.
  for (unsigned char c : bytes) hash = (hash ^ c) * 0x100000001B3ull;
  return hash;
}

std::string DiskPath(const std::string& runDirectory, const std::string& windowsPath) {
  std::string base = runDirectory;
  if (!base.empty() && base.back() != '/') base += '/';
  return ResolvePath(base + NormalizePath(windowsPath));
}

GenerationReport Generate(const std::string& runDirectory, const std::vector<Product>& products,
                          const std::string& identity, int threads) {
  // Made absolute because MakeDrawn changes the current directory, which would redirect a relative
  // path.
  GenerationRun run(std::filesystem::absolute(runDirectory).string(), identity);
  std::vector<const Product*> plain, drawn;
  for (const Product& product : products) (product.drawnByEngine ? drawn : plain).push_back(&product);
  std::atomic<size_t> nextProduct{0};
  auto work = [&] {
    for (size_t i = nextProduct++; i < plain.size(); i = nextProduct++) run.Make(*plain[i], false);
  };
  std::vector<std::thread> pool;
  // The calling thread works too: 4 threads start 3 here, and 1 or less starts none.
  for (int t = 1; t < std::max(1, threads); ++t) pool.emplace_back(work);
  work();
  // The current directory belongs to the whole process, so the workers must end before MakeDrawn
  // changes it.
  for (std::thread& thread : pool) thread.join();
  run.MakeDrawn(drawn);
  return run.Finish();
}

}  // namespace contentgen
