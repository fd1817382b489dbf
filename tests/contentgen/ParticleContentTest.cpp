// The particle definitions contentgen writes, read back by the engine's particle source: every
// field as written, and a sprite that the engine's texture search finds.
#include <gtest/gtest.h>

#include <memory>

#include "../core/SceneTestUtil.h"
#include "ContentTestUtil.h"
#include "Product.h"
#include "core/StreamFile.h"
#include "render/CParticleSource.h"
#include "render/ParticleDefinition.h"

namespace {

class ParticleContent : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    FileArchivesReset();
    content_test::LinkRunFolders();
    MakeScene();
    MakeDevice(64, 64);
  }
  void TearDown() override {
    SceneTest::TearDown();
    FileArchivesReset();
  }
};

TEST_F(ParticleContent, EveryDefinitionRoundTripsWithItsSprite) {
  std::vector<std::filesystem::path> files = content_test::GeneratedFiles(content_test::RunDirectory(), ".psf");
  ASSERT_GE(files.size(), 2u);
  for (const std::filesystem::path& file : files) {
    SCOPED_TRACE(file.string());
    std::string bytes = content_test::ReadBytes(content_test::RunDirectory() / file);
    ASSERT_EQ(bytes.size(), sizeof(ParticleDefinition));
    CParticleSource source;
    std::string path = "ParticleSystems\\" + file.filename().string();
    ASSERT_TRUE(source.Start(scene.get(), path));
    EXPECT_EQ(EncodeParticleDefinition(source.GetDefinition()), bytes);
    EXPECT_NE(source.GetSprite(), nullptr) << source.GetDefinition().sprite;
    // A definition whose colour is black draws nothing where it adds.
    EXPECT_NE(source.GetColour() & 0xFFFFFF, 0u);
  }
}

}  // namespace
