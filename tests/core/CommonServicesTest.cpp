/*
 * Checks two services of Common: preloading the common sound group, and replacing a label by a
 * TrueType one. The sound test takes its expected keys from the configuration rows and looks them
 * up in the controller before and after a process reset. The label tests run the same conversion
 * with the font file on the search path and without it, and compare the label returned with the
 * one passed in. Both need a system font and are skipped where it is missing.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CoreFixture.h"
#include "core/Common.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Label.h"
#include "support/TestFiles.h"

namespace {

using CommonServicesTest = CoreFixture;

TEST_F(CommonServicesTest, TheCommonGroupIsPreloadedWithoutPlaying) {
    std::vector<std::string> keys;
    for (SoundTemplate* row : ConfigDataTemplate<SoundTemplate>::Lis("Common")) keys.push_back(row->key);
    // Without this an empty group would pass the loop below unchecked, and keys.front() at the end
    // would be undefined.
    ASSERT_FALSE(keys.empty());
    Common::loadCommonEffect();
    for (const std::string& key : keys) {
        const ConParam* record = Common::sound().findConParam(key);
        ASSERT_NE(record, nullptr) << key;
        EXPECT_EQ(record->phase, ConParam::CREATED) << key;
    }
    EXPECT_FALSE(Common::sound().isTickScheduled());
    // The process reset forgets the controller and what it preloaded.
    Common::resetForProcess();
    EXPECT_EQ(Common::sound().findConParam(keys.front()), nullptr);
}

// The TTF label takes the old label's place; the old one is hidden.
TEST_F(CommonServicesTest, ABitmapFontLabelGivesWayToATTFLabel) {
    const std::string font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (!std::filesystem::exists(font)) GTEST_SKIP() << "no TrueType font on this machine";
    testsupport::TempFolder folder("core-fonts");
    std::filesystem::create_directories(folder / "fonts");
    // The conversion looks for its font under this name, so any working TrueType file can stand in
    // for it.
    std::filesystem::copy_file(font, folder / "fonts/Bahij_Myriad.ttf");
    eng::FileUtils::getInstance()->addSearchPath(folder.dir() + "/", true);

    eng::Label* old = eng::Label::createWithTTF("old", font, 12);
    ASSERT_NE(old, nullptr);
    // Unequal coordinates and a z-order other than 0 show up swapped or defaulted values in the
    // new label.
    old->setAnchorPoint(eng::Vec2(0.25f, 0.75f));
    old->setPosition(eng::Vec2(40, 60));
    scene->addChild(old, 7);
    eng::Label* ttf = Common::convertBMFontLabelToSystemFontLabel(old);
    ASSERT_NE(ttf, nullptr);
    ASSERT_NE(ttf, old);
    EXPECT_EQ(ttf->getParent(), scene);
    EXPECT_EQ(ttf->getLocalZOrder(), 7);
    EXPECT_EQ(ttf->getAnchorPoint(), eng::Vec2(0.25f, 0.75f));
    EXPECT_EQ(ttf->getPosition(), eng::Vec2(40, 60));
    EXPECT_FALSE(ttf->isIgnoreAnchorPointForPosition());
    // The old text "old" is not carried over; a caller has to set its own text on the returned
    // label.
    EXPECT_EQ(ttf->getString(), "123Test");
    EXPECT_FALSE(old->isVisible());
    EXPECT_EQ(Common::convertBMFontLabelToSystemFontLabel(nullptr), nullptr);
}

// Without the font the old label stays as it is (and is logged), so the
// caller's text still shows.
TEST_F(CommonServicesTest, WithoutTheFontTheOldLabelStays) {
    const std::string font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (!std::filesystem::exists(font)) GTEST_SKIP() << "no TrueType font on this machine";
    eng::Label* old = eng::Label::createWithTTF("old", font, 12);
    ASSERT_NE(old, nullptr);
    scene->addChild(old);
    // Files from an empty folder only: the pack's face is not found.
    testsupport::TempFolder empty("core-no-fonts");
    // Replaces the whole search path, so it comes after the old label has been made.
    eng::FileUtils::getInstance()->setSearchPaths({empty.dir() + "/"});
    eng::LogCapture log;
    EXPECT_EQ(Common::convertBMFontLabelToSystemFontLabel(old), old);
    EXPECT_TRUE(old->isVisible());
    EXPECT_TRUE(log.contains("no TTF label; kept the old"));
    // Only the old label is in the scene: the failed attempt added no second child.
    EXPECT_EQ(scene->getChildrenCount(), 1u);
}

} // namespace
