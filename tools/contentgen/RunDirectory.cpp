#include "RunDirectory.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include "platform/AtomicFile.h"
#include "platform/PathResolver.h"

namespace contentgen {

namespace {

constexpr char kStampName[] = "contentgen.stamp";

struct StampEntry {
  std::string path;
  uint64_t size = 0, hash = 0;
};

struct Stamp {
  std::string identity;
  std::map<std::string, std::vector<StampEntry>> products;
};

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
  for (const auto& [product, entries] : stamp.products)
    for (const StampEntry& entry : entries) out << product << '\t' << entry.path << '\t' << entry.size << ' ' << entry.hash << '\n';
  return out.str();
}

bool readFile(const std::string& path, std::string& bytes) {
  bool exists = false;
  return ReadWholeFile(path, bytes, exists) && exists;
}

bool upToDate(const std::string& runDirectory, const std::vector<StampEntry>& entries) {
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
  std::error_code code;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), code);
  if (code || !ReplaceFile(path, file.bytes)) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace

uint64_t ContentHash(const std::string& bytes) {
  uint64_t hash = 0xCBF29CE484222325ull;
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
  GenerationReport report;
  std::error_code code;
  std::filesystem::create_directories(runDirectory, code);
  std::string stampPath = runDirectory + "/" + kStampName;
  Stamp old = readStamp(stampPath);
  if (old.identity != identity) old.products.clear();
  Stamp next{identity, {}};
  std::mutex lock;
  std::atomic<size_t> nextProduct{0};
  auto work = [&] {
    for (size_t i = nextProduct++; i < products.size(); i = nextProduct++) {
      const Product& product = products[i];
      auto known = old.products.find(product.name);
      if (known != old.products.end() && upToDate(runDirectory, known->second)) {
        std::lock_guard<std::mutex> guard(lock);
        next.products[product.name] = known->second;
        report.skipped.push_back(product.name);
        continue;
      }
      FileList files;
      product.make(files);
      std::vector<StampEntry> entries;
      std::string error;
      bool written = true;
      for (const GeneratedFile& file : files) {
        if (!writeFile(runDirectory, file, error)) {
          written = false;
          break;
        }
        entries.push_back({file.path, file.bytes.size(), ContentHash(file.bytes)});
      }
      std::lock_guard<std::mutex> guard(lock);
      if (written) {
        next.products[product.name] = std::move(entries);
        report.made.push_back(product.name);
      } else {
        report.ok = false;
        report.errors.push_back(product.name + ": " + error);
      }
    }
  };
  std::vector<std::thread> pool;
  for (int t = 1; t < std::max(1, threads); ++t) pool.emplace_back(work);
  work();
  for (std::thread& thread : pool) thread.join();
  if (!ReplaceFile(stampPath, stampText(next))) {
    report.ok = false;
    report.errors.push_back("cannot write " + stampPath);
  }
  return report;
}

}  // namespace contentgen
