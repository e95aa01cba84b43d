/*
 * Fills the engine's type registry with what the game adds to it: first the enumerations, each as
 * a list of value names, then the component types, one call per class. It ends by telling the
 * state dump which saved preferences to skip. The enum name lists are written by hand here, while
 * a component describes its own fields and methods in a static Reflect, as CameraManager does.
 * Registration has to run before a scene file that names one of these types is loaded.
 */
#include "GameTypes.h"

#include "camera/CameraManager.h"
#include "camera/ChapterFogLook.h"
#include "camera/PostProcessHeightFog.h"
#include "common/eEffect.h"
#include "common/eGameState.h"
#include "common/eMineDir.h"
#include "common/eMonsterType.h"
#include "common/eSwitchColor.h"
#include "common/PrefKeys.h"
#include "engine/core/TypeRegistry.h"
#include "engine/scene/StateDump.h"
#include "flow/AsyncSceneTransfer.h"
#include "flow/CPButton.h"
#include "flow/DonDestroyObj.h"
#include "flow/InGameManager.h"
#include "flow/InGameScaler.h"
#include "flow/MapManager.h"
#include "flow/ResetPos.h"
#include "flow/OrvaneSplash.h"
#include "flow/StandProduction.h"
#include "level/Fog.h"
#include "level/HideWhenSunk.h"
#include "camera/CanonPlatform.h"
#include "level/GolemCPI.h"
#include "level/GolemCPIManager.h"
#include "level/GolemFindArea.h"
#include "level/GolemManager.h"
#include "level/MinePathFade.h"
#include "level/MonsterManager.h"
#include "player/ParabolaController.h"
#include "sdk/ParabolaFollower.h"
#include "level/MineManager.h"
#include "level/ObstacleManager.h"
#include "player/AlterEgoMaterial.h"
#include "player/FixedJoystick.h"
#include "player/JoyStickManager.h"
#include "player/Joystick.h"
#include "player/PlayerManager.h"
#include "player/TimeSpriteProduction.h"
#include "presentation/BlobShadow.h"
#include "presentation/EnemyClips.h"
#include "presentation/EnemyGait.h"
#include "presentation/SettingManager.h"
#include "presentation/SoundManager.h"
#include "presentation/TutorialManager.h"
#include "presentation/UiPd_Fail.h"
#include "presentation/UiPd_Mobius.h"
#include "presentation/UiPd_NewChapter.h"
#include "presentation/UiPd_SecArrow.h"
#include "presentation/GoalMarker.h"
#include "presentation/MinePreview.h"
#include "presentation/PatrolBeatCue.h"
#include "presentation/UiPd_TutorialButton.h"
#include "presentation/UiPd_TutorialHuman.h"
#include "presentation/UiTut.h"
#include "presentation/Ui_FirstStartPanel.h"
#include "presentation/eTutorial.h"
#include "services/FacebookManager.h"
#include "services/AdTestScript.h"
#include "services/AdsManager.h"
#include "services/RemoteSetter.h"
#include "services/TimeInterstitialShower.h"
#include "services/Retention.h"

// Works on the one registry that Get() returns, so the caller passes nothing in and gets nothing
// back. Whatever is added to the body must stand being run again, since the header allows repeated
// calls.
void RegisterGameTypes() {
    engine::TypeRegistry& r = engine::TypeRegistry::Get();

    // Enumerations, by value names in value order.
    r.RegisterEnum<eGameState>({"Ready", "Start", "Clear", "End", "None"});
    // Position alone ties a string to its enumerator, and the compiler does not compare the two. A
    // value added to or moved in the enum needs the same edit here, or the names after it shift.
    r.RegisterEnum<eSwitchColor>({"Blue", "Red", "Yellow", "None"});
    r.RegisterEnum<eMonsterType>({"Patrol", "Follow", "Mine", "None"});
    // Right stands before Left: the third name belongs to the third value, so swapping the two
    // strings would turn directions round in data that uses the names.
    r.RegisterEnum<eMineDir>({"Up", "Down", "Right", "Left", "None"});
    // The strings are the outside spelling, mixed case and underscores included; changing one
    // breaks scene data that names it.
    r.RegisterEnum<eEffect>({"Button", "NewChapter", "Door_Open", "Door_Close", "Canon", "Exit", "skill2", "Clock",
                             "WithClock", "PlayerDie", "PlayerAppear", "Fail", "StandAppear1", "StandAppear2",
                             "StandAppear2With", "Lever", "SwitchFake", "None"});
    // This order also matters to CameraManager, which uses the eTutorial value as an index into
    // m_isTutFinish, a reflected field. Reordering the enum would make stored flags stand for
    // other tutorials.
    r.RegisterEnum<eTutorial>({"HowToPlay", "Lever", "Prison", "BlueButton", "Mine", "Canon", "PrisonTrap", "Golem", "Monster", "None"});
    // Names are unique only within their own enum: "Lever" is seventh here, second in eTutorial
    // and sixteenth in eEffect.
    r.RegisterEnum<ResetPos::eType>({"Obstacle", "Monster", "Player", "GemOpen", "GemClose", "Switch", "Lever",
                                     "GolemFollow", "GolemPatrol", "Mine", "Prison", "None"});

    // Game flow.
    r.Ensure<InGameManager>();
    // A new component needs its header included above and a line of its own here, or scene files
    // cannot name it.
    r.Ensure<ResetPos>();
    r.Ensure<MapManager>();
    r.Ensure<StandProduction>();
    // Start scene, scaling and cross-promotion.
    r.Ensure<AsyncSceneTransfer>();
    r.Ensure<OrvaneSplash>();
    r.Ensure<InGameScaler>();
    r.Ensure<DonDestroyObj>();
    r.Ensure<Orvane::CPButton>();
    // Player and time rewind.
    r.Ensure<PlayerManager>();
    r.Ensure<Joystick>();
    r.Ensure<FixedJoystick>();
    r.Ensure<JoyStickManager>();
    r.Ensure<TimeSpriteProduction>();
    r.Ensure<AlterEgoMaterial>();
    r.Ensure<sdk::ParabolaFollower>();
    r.Ensure<ParabolaController>();
    // Level objects and enemies.
    r.Ensure<ObstacleManager>();
    r.Ensure<GolemManager>();
    r.Ensure<GolemFindArea>();
    r.Ensure<GolemCPIManager>();
    r.Ensure<GolemCPI>();
    r.Ensure<MonsterManager>();
    r.Ensure<MineManager>();
    r.Ensure<MinePathFade>();
    r.Ensure<Fog>();
    r.Ensure<HideWhenSunk>();
    // Camera.
    r.Ensure<CameraManager>();
    r.Ensure<PostProcessHeightFog>();
    r.Ensure<ChapterFogLook>();
    r.Ensure<CanonPlatform>();
    // Presentation.
    r.Ensure<SoundManager>();
    r.Ensure<EnemyGait>();
    // Unlike its neighbours this is a plain function that is not handed the registry; it runs on
    // every call, so it too must tolerate repetition.
    AddEnemyClips();
    r.Ensure<TutorialManager>();
    r.Ensure<Ui_FirstStartPanel>();
    r.Ensure<UiTut>();
    r.Ensure<SettingManager>();
    r.Ensure<UiPd_TutorialButton>();
    r.Ensure<UiPd_TutorialHuman>();
    r.Ensure<BlobShadow>();
    r.Ensure<UiPd_Fail>();
    r.Ensure<UiPd_NewChapter>();
    r.Ensure<UiPd_Mobius>();
    r.Ensure<UiPd_SecArrow>();
    r.Ensure<GoalMarker>();
    r.Ensure<MinePreview>();
    r.Ensure<PatrolBeatCue>();
    // Services.
    r.Ensure<RemoteSetter>();
    r.Ensure<AdsManager>();
    r.Ensure<TimeInterstitialShower>();
    r.Ensure<AdTestScript>();
    r.Ensure<Retention>();
    r.Ensure<FacebookManager>();
    // What the services keep from the wall clock and the device makes no two runs alike: the
    // state dump leaves it out.
    engine::StateDump::LeaveOutPref(PrefKeys::retentionStamp);
    // Preferences are left out one key at a time: another one holding a clock or device value
    // needs its own line, or dumps of two identical runs will differ.
    engine::StateDump::LeaveOutPref(PrefKeys::PREF_IDCU);
    engine::StateDump::LeaveOutPref(PrefKeys::PREF_LAST_ACCESS_DATE);
}
