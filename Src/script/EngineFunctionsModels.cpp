// Models, animation, particle sources and the frame's lights and flares.
#include <cstdint>
#include <cstring>
#include <string>

#include "core/CLevel.h"
#include "core/CTemplateObject.h"
#include "core/Matrix4.h"
#include "core/TruncateSaturated.h"
#include "core/qorScene.h"
#include "platform/crt/CrtString.h"
#include "render/AlfFormat.h"
#include "render/CLightManager.h"
#include "render/CMeshDeformer.h"
#include "render/CPMTemplate.h"
#include "render/CParticleSource.h"
#include "script/EngineCall.h"
#include "script/EngineFunctions.h"
#include "script/ScriptBounds.h"

namespace {

// Lets scripts drive models, their animation and bones, particle sources, and the frame's lights
// and flares. Apart from the light and flare handlers, each handler starts from argument 1 and
// narrows it by kind through templateObject, Model or particleSource; when no kind fits, the call
// changes and pushes nothing. Some settings are stored in the object and others in its template,
// where they reach whatever else uses that template. Several handlers ask ScriptMayMake before
// they store a script's text, and the table at the end supplies the names, handlers and argument
// defaults.
constexpr ArgSpec kBone = OptText("Bip01 Head");
constexpr ArgSpec kNoWord = OptText("");

// Accepts a template object that has no template yet, so it suits handlers that touch the object
// alone. It gives null without a scene, without an object or for an object of another kind.
CTemplateObject* templateObject(EngineCall& call) {
  CSceneObject* object = qorScene::GetInstance() ? call.Object(1) : nullptr;
  return object ? object->AsTemplateObject() : nullptr;
}

// A template object that has its model.
CTemplateObject* Model(EngineCall& call) {
  // Handlers that start here may use GetTemplate() without testing it again.
  CTemplateObject* object = templateObject(call);
  return object && object->GetTemplate() ? object : nullptr;
}

// Gives null for other kinds of object, so a handler that serves two kinds can try this and
// templateObject in turn.
CParticleSource* particleSource(EngineCall& call) {
  CSceneObject* object = qorScene::GetInstance() ? call.Object(1) : nullptr;
  return object ? object->AsParticleSource() : nullptr;
}

// A colour channel as a byte: scripts may pass anything.
uint32_t channel(const EngineCall& call, int position) { return static_cast<uint32_t>(call.Int(position)) & 0xFFu; }

// --- Template and animation.

// The event prefix follows the new model; the same model under another spelling stays.
void SetTemplate(EngineCall& call) {
  qorScene* scene = qorScene::GetInstance();
  CTemplateObject* object = Model(call);
  // Model gives null when there is no scene, so testing the object first also makes the scene
  // pointer usable in the rest of the condition.
  if (!object || !scene->GetLevel() || !ScriptMayMake(scene, ScriptBound::kNameLength, call.TextLength(2))) return;
  CPMTemplate* loaded = scene->LoadTemplate(call.Text(2), scene->GetLevel(), 0, true, false);
  // The names compared are those of the two templates, not the text the script passed, and case
  // does not count. A failed load or an equal name leaves the object as it was.
  if (!loaded || crt::stricmp(loaded->GetName().c_str(), object->GetTemplate()->GetName().c_str()) == 0) return;
  object->SetTemplate(loaded);
  // Comes after the switch, so the object already holds the new template when its device objects
  // are created.
  object->CreateDeviceObjects(scene->GetDevice(), scene);
}

void GetTemplate(EngineCall& call) {
  if (CTemplateObject* object = Model(call)) call.PushText(object->GetTemplate()->GetName());
}

void SetAnimation(EngineCall& call) {
  // Whatever id the lookup gives goes straight to SetAnimation, whether or not the name was found;
  // FindAnimation hands the script that same id.
  if (CTemplateObject* object = Model(call)) object->SetAnimation(object->GetTemplate()->FindAnimation(call.Text(2)));
}

void FindAnimation(EngineCall& call) {
  if (CTemplateObject* object = Model(call)) call.PushNumber(object->GetTemplate()->FindAnimation(call.Text(2)));
}

// Nothing for an id that names no animation.
void GetAnimation(EngineCall& call) {
  CTemplateObject* object = Model(call);
  const AlfAnimation* animation = object ? object->GetTemplate()->GetAnimation(object->GetAnimation()) : nullptr;
  // The name is a fixed-size field that may fill all its bytes without a terminating zero, so the
  // scan stops at kAlfNameSize.
  if (animation) call.PushText(std::string(animation->header.name, strnlen(animation->header.name, kAlfNameSize)));
}

void GetNumberOfFrames(EngineCall& call) {
  // Counts the frames of the animation the object is playing now, so the answer can change after
  // SetAnimation.
  if (CTemplateObject* object = Model(call)) call.PushNumber(object->GetTemplate()->GetNumFrames(object->GetAnimation()));
}

void SetAnimationByID(EngineCall& call) {
  // The id is passed on as given; GetAnimation pushes nothing if it turns out to name no
  // animation.
  if (CTemplateObject* object = Model(call)) object->SetAnimation(call.Int(2));
}

void GetAnimationID(EngineCall& call) {
  if (CTemplateObject* object = Model(call)) call.PushNumber(object->GetAnimation());
}

void SetFrame(EngineCall& call) {
  if (CTemplateObject* object = Model(call)) object->SetFrame(static_cast<float>(call.Number(2)));
}

void GetFrame(EngineCall& call) {
  if (CTemplateObject* object = Model(call)) call.PushNumber(object->GetFrame());
}

void GetPrevFrame(EngineCall& call) {
  if (CTemplateObject* object = Model(call)) call.PushNumber(object->GetPrevFrame());
}

// --- Drawing controls.

void EnableClipDistance(EngineCall& call) {
  if (CTemplateObject* object = Model(call)) object->EnableClipDistance(call.Flag(2));
}

void SetClipFactor(EngineCall& call) {
  if (CTemplateObject* object = Model(call)) object->SetClipFactor(static_cast<float>(call.Number(2)));
}

void SetLODThresold(EngineCall& call) {
  // The factor is kept in the object, so this works before a model is set.
  if (CTemplateObject* object = templateObject(call)) object->SetLODFactor(static_cast<float>(call.Number(2)));
}

void GetLODThresold(EngineCall& call) {
  if (CTemplateObject* object = templateObject(call)) call.PushNumber(object->GetLODFactor());
}

void SetColor(EngineCall& call) {
  // Argument 5 is the alpha and goes in the top byte, followed by arguments 2, 3 and 4. For 255,
  // 128, 0 and alpha 255 the result is 0xFFFF8000. Since channel keeps only the low byte, 256
  // counts as 0 and -1 as 255, and no channel spills into its neighbour.
  uint32_t colour = channel(call, 5) << 24 | channel(call, 2) << 16 | channel(call, 3) << 8 | channel(call, 4);
  if (CParticleSource* source = particleSource(call)) source->SetColour(colour);
  if (CTemplateObject* object = templateObject(call)) object->SetColor(colour);
}

void SetSkin(EngineCall& call) {
  if (CTemplateObject* object = Model(call)) object->SetSkin(call.Int(2));
}

void GenNormals(EngineCall& call) {
  if (CTemplateObject* object = templateObject(call)) object->SetGenNormals(call.Flag(2));
}

void UseStaticBuffers(EngineCall& call) {
  // The switch is stored in the template, so it affects each object that uses the same template,
  // not just the one the script named.
  if (CTemplateObject* object = Model(call)) object->GetTemplate()->SetUseStaticBuffers(call.Flag(2));
}

void DispCaust(EngineCall& call) {
  if (CTemplateObject* object = templateObject(call)) object->SetCaustics(call.Flag(2));
}

// Drawn in the water's mirrored pass.
void DispRefl(EngineCall& call) {
  if (CTemplateObject* object = templateObject(call)) object->SetReflected(call.Flag(2));
  if (CParticleSource* source = particleSource(call)) source->SetReflected(call.Flag(2));
}

void DispBump(EngineCall& call) {
  // Stored in the template like the static buffer switch, so objects sharing the template change
  // together.
  if (CTemplateObject* object = Model(call)) object->GetTemplate()->SetBumpMapping(call.Flag(2));
}

// A deformer of the template, or its update interval; a second deformer of a kind is dropped.
void VertexShader(EngineCall& call) {
  CTemplateObject* object = Model(call);
  if (!object) return;
  // The deformer is attached to the template, so it deforms whatever else is drawn from it as
  // well.
  AttachVertexShader(*object->GetTemplate(), call.Text(2), call.Text(3), call.Text(4), call.Text(5), call.Text(6));
}

// --- Helper points and bones.

// An unknown helper is the object's own position.
void GetHelper(EngineCall& call) {
  CTemplateObject* object = Model(call);
  if (!object) return;
  Vec3 position;
  if (!object->GetHelper(call.Text(2), position, call.Flag(3))) position = object->GetWorldMatrix().GetTranslation();
  call.PushVector(position);
}

// Any index past the helpers, every negative one included, asks for their count.
void GetHelperById(EngineCall& call) {
  CTemplateObject* object = Model(call);
  if (!object) return;
  const CPMTemplate* model = object->GetTemplate();
  // The cast turns -1 into 4294967295, so one comparison catches both negative and too large
  // indices. With 3 helpers, index 2 is the last one, while 3 and -1 both answer the number 3.
  auto index = static_cast<uint32_t>(call.Int(2));
  if (index >= model->GetNumHelpers()) {
    call.PushNumber(model->GetNumHelpers());
    return;
  }
  const PMHelper& helper = model->GetHelpers()[index];
  // The stored name may lack a terminating zero, so its length is bounded by the field before it
  // is copied into a string.
  std::string name(helper.name, strnlen(helper.name, sizeof helper.name));
  Vec3 position;
  // The position is looked up by name, not by index, so helpers that share a name get the same
  // position.
  object->GetHelper(name.c_str(), position, call.Flag(3));
  call.PushText(name);
  call.PushVector(position);
}

// Turned about Z, then Y, then X, scaled along its rows and moved.
void AddBoneTrans(EngineCall& call) {
  CTemplateObject* object = Model(call);
  if (!object) return;
  Matrix4 transform;
  // Arguments 6, 7 and 8 are the angles about X, Y and Z, so they are read in reverse here.
  // Changing the order of these calls changes the resulting pose whenever more than one angle is
  // nonzero.
  transform.RotateZ(static_cast<float>(call.Number(8)));
  transform.RotateY(static_cast<float>(call.Number(7)));
  transform.RotateX(static_cast<float>(call.Number(6)));
  transform.ScaleRow0(static_cast<float>(call.Number(9)));
  transform.ScaleRow1(static_cast<float>(call.Number(10)));
  transform.ScaleRow2(static_cast<float>(call.Number(11)));
  // Set last, so the turning and scaling above cannot alter the offset.
  transform.SetTranslation(Vec3(static_cast<float>(call.Number(3)), static_cast<float>(call.Number(4)),
                                static_cast<float>(call.Number(5))));
  // Only a bone without an entry needs new room, counted as its name plus one matrix. Changing the
  // transform of a bone that has an entry skips the bound, so scripts can keep animating it once
  // the bound is reached.
  if (!object->HasBoneTrans(call.Text(2)) &&
      !ScriptMayMake(qorScene::GetInstance(), ScriptBound::kKeptText,
                     KeptText::EntryBytes(call.TextLength(2), sizeof(Matrix4))))
    return;
  object->AddBoneTrans(call.Text(2), transform);
}

// A point in the bone's frame at the current frame, in the world. Nothing for a bone the
// current animation lacks, or an animation id that names none.
void GetBoneCenter(EngineCall& call) {
  CTemplateObject* object = Model(call);
  if (!object) return;
  CPMTemplate* model = object->GetTemplate();
  int32_t animation = object->GetAnimation();
  // The track belongs to this animation, so it has to be looked up again on each call and used
  // with the same animation id.
  int32_t track = model->FindBone(animation, call.Text(2));
  Matrix4 bone;
  // The sign is tested first, so a missing bone's negative track never reaches GetBoneMatrix.
  if (track < 0 || !model->GetBoneMatrix(animation, track, TruncateSaturated(object->GetFrame()), bone)) return;
  // The offset in arguments 3 to 5 goes through the bone's matrix first and the object's draw
  // matrix second; swapping the factors would give another point. The default offset of zero gives
  // the bone's origin.
  call.PushVector(call.Vector(3).TransformCoord(bone * object->GetDrawMatrix()));
}

void AddRecalcHierarchy(EngineCall& call) {
  CTemplateObject* object = Model(call);
  // Asks for room for both names on each call, including a pair that was passed before;
  // AddBoneTrans, by contrast, tests for an existing entry.
  if (!object || !ScriptMayMake(qorScene::GetInstance(), ScriptBound::kKeptText,
                                KeptText::EntryBytes(call.TextLength(2), call.TextLength(3))))
    return;
  object->GetTemplate()->AddRecalcHierarchy(call.Text(2), call.Text(3));
}

// --- Particle sources.

void RemoveAllParticles(EngineCall& call) {
  if (CParticleSource* source = particleSource(call)) source->RemoveAllParticles();
}

void SetChargeParams(EngineCall& call) {
  CParticleSource* source = particleSource(call);
  if (source) source->SetChargeParams(call.Flag(2), static_cast<float>(call.Number(3)), static_cast<float>(call.Number(4)));
}

void SetTraceParams(EngineCall& call) {
  CParticleSource* source = particleSource(call);
  // The length tested is that of argument 3, the only text here; a refusal leaves all the trace
  // settings unchanged.
  if (!source || !ScriptMayMake(qorScene::GetInstance(), ScriptBound::kNameLength, call.TextLength(3))) return;
  source->SetTraceParams(qorScene::GetInstance(), call.Flag(2), call.Text(3), call.Int(4),
                         static_cast<float>(call.Number(5)));
}

void SetCreationFunction(EngineCall& call) {
  if (CParticleSource* source = particleSource(call)) source->SetCreationFunction(call.Text(2));
}

// A template object's events take the name as their prefix.
void SetUpdateFunction(EngineCall& call) {
  if (CParticleSource* source = particleSource(call)) source->SetUpdateFunction(call.Text(2));
  if (CTemplateObject* object = templateObject(call)) object->SetEventPrefix(call.Text(2));
}

// Mirrors SetUpdateFunction: a particle source answers with its function's name and a template
// object with its event prefix. Other objects push nothing.
void GetUpdateFunction(EngineCall& call) {
  if (CParticleSource* source = particleSource(call)) {
    call.PushText(source->GetUpdateFunction());
  } else if (CTemplateObject* object = templateObject(call)) {
    call.PushText(object->GetEventPrefix());
  }
}

// --- Lights and flares.

void AddLight(EngineCall& call) {
  qorScene* scene = qorScene::GetInstance();
  CLightManager* lights = scene ? scene->GetLightManager() : nullptr;
  // The light manager can be absent even when there is a scene, and the light is then dropped.
  if (!lights) return;
  Vec3 position(static_cast<float>(call.Number(1)), static_cast<float>(call.Number(2)),
                static_cast<float>(call.Number(3)));
  // The numbers go on as floats in the script's order. Unlike in SetColor, nothing here cuts the
  // colours to a byte.
  lights->AddLight(position, static_cast<float>(call.Number(4)), static_cast<float>(call.Number(5)),
                   static_cast<float>(call.Number(6)), static_cast<float>(call.Number(7)),
                   static_cast<float>(call.Number(8)), static_cast<float>(call.Number(9)));
}

// A channel dimmed by the distance fraction, in steps of 32.
uint32_t fadedChannel(const EngineCall& call, int position, double fade) {
  // The mask keeps the top three bits of the low byte: 255 at a fade of 0.5 is 127.5, cut to 127
  // and then to 96. It also keeps an oversized channel out of its neighbour's bits, so 300 at full
  // strength becomes 32.
  return static_cast<uint32_t>(TruncateToInt32(call.Number(position) * fade)) & 0xE0u;
}

// Two camera-facing quads, dimmer with distance and gone past 5000 units. The alpha argument
// is read and has no effect.
void AddFlare(EngineCall& call) {
  qorScene* scene = qorScene::GetInstance();
  if (!scene || !ScriptMayMake(scene, ScriptBound::kNameLength, call.TextLength(5))) return;
  Vec3 position(static_cast<float>(call.Number(1)), static_cast<float>(call.Number(2)),
                static_cast<float>(call.Number(3)));
  // Multiplying by 0.0002 divides by 5000, so a flare 2500 units from the camera gets 0.5.
  double distance = (position - scene->GetCameraPosition()).Length() * 0.0002;
  // Leaves before the texture is loaded, so a flare out of range costs no load.
  if (distance > 1.0) return;
  scene->LoadTexture(".\\Textures\\", call.Text(5), 1);
  // The load's own result is not used; the texture is fetched by the same name, so the load has to
  // come first.
  CTexture* texture = scene->FindTexture(call.Text(5));
  double fade = 1.0 - distance;
  // The top byte is fixed at 0xFF, so distance darkens the colour and leaves the alpha alone. A
  // white flare at 2500 units gets 0xFF606060.
  uint32_t colour = 0xFF000000u | fadedChannel(call, 8, fade) << 16 | fadedChannel(call, 9, fade) << 8 |
                    fadedChannel(call, 10, fade);
  scene->AddFlareQuads(position, static_cast<float>(call.Number(4)), texture, 8, static_cast<float>(call.Number(6)),
                       static_cast<float>(call.Number(7)), colour);
}

// Specs stand in the order in which the handlers number their arguments. In AddBoneTrans the last
// three default to 1 because positions 9 to 11 are scales, and 0 would flatten the bone.
constexpr EngineFunction kFunctions[] = {
    {"SetTemplate", SetTemplate, {kObj, kUndefined}},
    {"GetTemplate", GetTemplate, {kObj}},
    {"SetAnimation", SetAnimation, {kObj, OptText("idle")}},
    {"GetAnimation", GetAnimation, {kObj}},
    {"FindAnimation", FindAnimation, {kObj, OptText("idle")}},
    {"SetAnimationByID", SetAnimationByID, {kObj, Opt(0)}},
    {"GetAnimationID", GetAnimationID, {kObj}},
    {"SetFrame", SetFrame, {kObj, Opt(0)}},
    {"GetFrame", GetFrame, {kObj}},
    {"GetPrevFrame", GetPrevFrame, {kObj}},
    {"GetNumberOfFrames", GetNumberOfFrames, {kObj}},
    {"EnableClipDistance", EnableClipDistance, {kObj, Opt(1)}},
    {"SetClipFactor", SetClipFactor, {kObj, Opt(1)}},
    {"SetLODThresold", SetLODThresold, {kObj, Opt(0)}},
    {"GetLODThresold", GetLODThresold, {kObj}},
    {"GetHelper", GetHelper, {kObj, OptText("Point01"), Opt(0)}},
    {"GetHelperById", GetHelperById, {kObj, Opt(-1), Opt(0)}},
    {"GetBoneCenter", GetBoneCenter, {kObj, kBone, Opt(0), Opt(0), Opt(0)}},
    {"AddBoneTrans",
     AddBoneTrans,
     {kObj, kBone, Opt(0), Opt(0), Opt(0), Opt(0), Opt(0), Opt(0), Opt(1), Opt(1), Opt(1)}},
    {"AddRecalcHierarchy", AddRecalcHierarchy, {kObj, kBone, kBone}},
    {"SetColor", SetColor, {kObj, Opt(255), Opt(255), Opt(255), Opt(255)}},
    {"SetSkin", SetSkin, {kObj, Opt(0)}},
    // Changes nothing: no object answers the road-network query.
    {"SetReflectivity", nullptr, {kObj, Opt(255), Opt(255), Opt(255), Opt(255)}},
    {"GenNormals", GenNormals, {kObj, Opt(0)}},
    {"UseStaticBuffers", UseStaticBuffers, {kObj, Opt(0)}},
    {"DispCaust", DispCaust, {kObj, Opt(0)}},
    {"DispRefl", DispRefl, {kObj, Opt(0)}},
    {"DispBump", DispBump, {kObj, Opt(0)}},
    {"VertexShader", VertexShader, {kObj, kNoWord, kNoWord, kNoWord, kNoWord, kNoWord}},
    {"RemoveAllParticles", RemoveAllParticles, {kObj}},
    {"SetChargeParams", SetChargeParams, {kObj, Opt(0), Opt(10), Opt(10)}},
    {"SetTraceParams", SetTraceParams, {kObj, Opt(0), kNoWord, Opt(2), Opt(0)}},
    {"SetCreationFunction", SetCreationFunction, {kObj, kNoWord}},
    {"SetUpdateFunction", SetUpdateFunction, {kObj, kNoWord}},
    {"GetUpdateFunction", GetUpdateFunction, {kObj}},
    {"AddLight", AddLight, {Opt(0), Opt(0), Opt(0), Opt(0), Opt(255), Opt(255), Opt(255), Opt(1), Opt(0)}},
    {"AddFlare",
     AddFlare,
     {Opt(0), Opt(0), Opt(0), Opt(0), kNoWord, Opt(0), Opt(0), Opt(255), Opt(255), Opt(255), Opt(255)}},
};

// The table is constexpr, so it is complete before this constructor runs, whatever order the
// program's files are initialised in.
const EngineFunctionFamily kFamily(kFunctions);

}  // namespace
