// Generation as a whole: the same bytes on every run, remaking only what is out of date, and a
// loud failure when the run directory cannot be written.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "../platform/ScratchDirectory.h"
#include "ContentTestUtil.h"
#include "Product.h"
#include "RunDirectory.h"

namespace {

using namespace contentgen;

// The run directory shared by the content tests is compared with a second generation into an empty
// scratch folder under another build id, so neither the id nor the target folder may leave a trace
// in the compared files.
TEST(Generation, TwoRunsIntoTwoFoldersGiveIdenticalFiles) {
  ScratchDirectory scratch;
  GenerationReport report = Generate(scratch.Root().string(), AllProducts(), "second run", 3);
  ASSERT_TRUE(report.ok);
  std::vector<std::filesystem::path> first = content_test::GeneratedFiles(content_test::RunDirectory());
  std::vector<std::filesystem::path> second = content_test::GeneratedFiles(scratch.Root());
  ASSERT_EQ(first, second);
  // Two empty lists would also be equal, and the byte comparison below would then check nothing.
  ASSERT_FALSE(first.empty());
  for (const auto& file : first)
    EXPECT_TRUE(content_test::ReadBytes(content_test::RunDirectory() / file) == content_test::ReadBytes(scratch.Root() / file))
        << file;
}

// Two small products that count how often they are made.
struct CountingProducts {
  int madeA = 0, madeB = 0;
  // The makers capture this, so the object must outlive every list it returns. Each call builds
  // new products over the same two counters, which therefore add up across successive Generate
  // calls.
  std::vector<Product> List() {
    return {{"a", [this](FileList& out) { ++madeA, out.push_back({"Textures\\A.png", "alpha"}); }},
            {"b", [this](FileList& out) { ++madeB, out.push_back({"sounds\\b.wav", "beta"}); }}};
  }
};

TEST(Generation, RemakesOnlyWhatIsMissingChangedOrFromAnotherBuild) {
  ScratchDirectory scratch;
  std::string root = scratch.Root().string();
  CountingProducts counting;
  ASSERT_TRUE(Generate(root, counting.List(), "build 1", 2).ok);
  // Same id and intact files: this run must make nothing, so both counters stay at 1.
  ASSERT_TRUE(Generate(root, counting.List(), "build 1", 2).ok);
  EXPECT_EQ(counting.madeA, 1);
  EXPECT_EQ(counting.madeB, 1);

  // The file still exists, so only a check of its contents can tell that b is out of date.
  ScratchDirectory::Write(scratch.Root() / "sounds" / "b.wav", "edited");
  GenerationReport afterEdit = Generate(root, counting.List(), "build 1", 2);
  EXPECT_EQ(afterEdit.made, std::vector<std::string>{"b"});
  EXPECT_EQ(content_test::ReadBytes(scratch.Root() / "sounds" / "b.wav"), "beta");

  std::filesystem::remove(scratch.Root() / "Textures" / "A.png");
  EXPECT_EQ(Generate(root, counting.List(), "build 1", 2).made, std::vector<std::string>{"a"});

  // A new build id puts both products out of date although their files are intact.
  GenerationReport rebuilt = Generate(root, counting.List(), "build 2", 2);
  EXPECT_EQ(rebuilt.made.size(), 2u);
  // One each for the first run, the deleted file and the new build id; the edit of b.wav added
  // none.
  EXPECT_EQ(counting.madeA, 3);
}

// A plain product and a drawn one that reads the plain one's file by its relative name, as the
// engine finds the generated files.
struct DrawnFromSource {
  std::string source = "one";
  int drawn = 0;
  // The drawing is listed before the source it reads, and its last field marks it as drawn.
  // Generate has to make the plain product first whatever the list order, or the drawing would
  // read a missing or stale file.
  std::vector<Product> List() {
    return {{"drawing",
             [this](FileList& out) {
               ++drawn;
               // This relative path resolves only while the run directory is the working
               // directory, so Generate must switch to it before calling a drawn product's maker.
               out.push_back({"Textures\\pics\\drawing.txt", "drawn from " + content_test::ReadBytes("Textures/source.txt")});
             },
             true},
            {"source", [this](FileList& out) { out.push_back({"Textures\\source.txt", source}); }}};
  }
};

TEST(Generation, ADrawnProductReadsTheFreshFilesAndIsRedrawnWhenTheyChange) {
  ScratchDirectory scratch;
  // A run directory named relative to the working directory, which is not the run directory.
  std::filesystem::path drawing = scratch.Root() / "run" / "Textures" / "pics" / "drawing.txt";
  DrawnFromSource products;
  GenerationReport first = Generate("run", products.List(), "id", 3);
  ASSERT_TRUE(first.ok) << first.errors[0];
  EXPECT_EQ(first.made, (std::vector<std::string>{"source", "drawing"}));
  EXPECT_EQ(content_test::ReadBytes(drawing), "drawn from one");
  // The working directory must be back where it was, or the next Generate("run", ...) would
  // resolve to run/run.
  EXPECT_EQ(std::filesystem::current_path(), scratch.Root());

  GenerationReport unchanged = Generate("run", products.List(), "id", 3);
  EXPECT_TRUE(unchanged.made.empty());
  EXPECT_EQ(unchanged.skipped.size(), 2u);

  // The new text alone makes nothing out of date, since the id stays the same; removing the file
  // is what forces the source to be remade. The drawing's own file is untouched, so its remake
  // comes from the source's changed contents.
  products.source = "two";
  std::filesystem::remove(scratch.Root() / "run" / "Textures" / "source.txt");
  GenerationReport changed = Generate("run", products.List(), "id", 3);
  EXPECT_EQ(changed.made, (std::vector<std::string>{"source", "drawing"}));
  EXPECT_EQ(content_test::ReadBytes(drawing), "drawn from two");
  EXPECT_EQ(products.drawn, 2);
}

// Runs once with the broken product plain and once with it drawn, as the failure must be contained
// in both cases.
TEST(Generation, AMakerThatThrowsFailsItsProductAlone) {
  for (bool drawn : {false, true}) {
    ScratchDirectory scratch;
    std::vector<Product> products = {
        {"broken", [](FileList&) { throw std::runtime_error("no device"); }, drawn},
        {"fine", [](FileList& out) { out.push_back({"sounds\\fine.wav", "fine"}); }}};
    GenerationReport report = Generate(scratch.Root().string(), products, "id", 2);
    EXPECT_FALSE(report.ok) << drawn;
    EXPECT_EQ(report.errors, std::vector<std::string>{"broken: no device"}) << drawn;
    EXPECT_EQ(report.made, std::vector<std::string>{"fine"}) << drawn;
    EXPECT_EQ(content_test::ReadBytes(scratch.Root() / "sounds" / "fine.wav"), "fine") << drawn;
  }
}

TEST(Generation, WritesIntoTheFoldersThatExistWhateverTheirCase) {
  ScratchDirectory scratch;
  std::filesystem::create_directories(scratch.Root() / "textures" / "gui");
  std::vector<Product> products = {{"p", [](FileList& out) { out.push_back({"Textures\\GUI\\x.png", "x"}); }}};
  ASSERT_TRUE(Generate(scratch.Root().string(), products, "id", 1).ok);
  EXPECT_TRUE(std::filesystem::exists(scratch.Root() / "textures" / "gui" / "x.png"));
  // Holds only on a case-sensitive file system, where a second folder beside "textures" would show
  // that the existing one was not matched.
  EXPECT_FALSE(std::filesystem::exists(scratch.Root() / "Textures"));
}

TEST(Generation, AFileThatCannotBeWrittenFailsTheRun) {
  ScratchDirectory scratch;
  // A plain file where the product's folder should be.
  ScratchDirectory::Write(scratch.Root() / "sounds", "not a folder");
  CountingProducts counting;
  GenerationReport report = Generate(scratch.Root().string(), counting.List(), "id", 1);
  EXPECT_FALSE(report.ok);
  // Product a writes under Textures, which the plain file does not block, so b gives the only
  // error.
  ASSERT_EQ(report.errors.size(), 1u);
  EXPECT_NE(report.errors[0].find("b: cannot write"), std::string::npos) << report.errors[0];
  // The product that failed is not stamped: the next run tries it again.
  std::filesystem::remove(scratch.Root() / "sounds");
  // Product a was completed and recorded by the failed run, so b alone is left to make.
  EXPECT_EQ(Generate(scratch.Root().string(), counting.List(), "id", 1).made, std::vector<std::string>{"b"});
}

}  // namespace
