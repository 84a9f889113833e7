// A store whose certificate is not trusted (self-signed, made by the test) is an error shown to the
// player, never a reason to stream the same address another way.
#include "platform/http/tls_server.h"
#include "toolkit/label.h"
#include "video/media_player.h"
#include "video/new_video_manager.h"
#include "video/video_fixture.h"

namespace {
using CertificateTest = VideoFixture;

// The two video surfaces are pointed at one server with a self-signed certificate: the instruction
// surface with the %2F form of the address, the media player with the plain path. Both must end in
// their own error event and leave the player without an address.
TEST_F(CertificateTest, AnUntrustedStoreIsShownAsAnErrorAndNotStreamed) {
  SelfSignedServer store(clip);
  TestRuntime rt;
  Object* instructions = rt.Create("Instructions");
  auto* surface = instructions->AddComponent<NewVideoManager>();
  surface->statusLabel = instructions->AddChild("Status")->AddComponent<Label>();
  int surfaceErrors = 0;
  surface->m_eventOnVideoError.AddListener([&] { ++surfaceErrors; });
  Object* screen = rt.Create("Screen");
  auto* player = screen->AddComponent<MediaPlayer>();
  int playerErrors = 0;
  player->OnVideoError.AddListener([&] { ++playerErrors; });
  rt.Step();

  surface->DownloadStream(store.Url("/clips%2Fintro.mp4?v=1"));
  player->DownloadAndLoad(store.Url("/clips/intro.mp4?v=1"));
  // Each count must be exactly one, so a surface that reported the same failure twice in one go
  // would also fail here.
  ASSERT_TRUE(rt.StepUntil([&] { return surfaceErrors == 1 && playerErrors == 1; }));
  // Ten further steps leave time for a late fallback to streaming to show itself before the checks
  // below.
  rt.Step(10);
  EXPECT_EQ(surface->m_strFileName, "") << "nothing was handed to the player, not even the address";
  EXPECT_FALSE(log.Contains("Is done and playing"));
  EXPECT_EQ(surface->statusLabel->text,
            "No se pudo cargar el vídeo. El servidor de vídeos no tiene un certificado de confianza.");
  EXPECT_EQ(player->ErrorText(), "El servidor de vídeos no tiene un certificado de confianza.");
  EXPECT_EQ(player->StateName(), "ERROR");
  EXPECT_EQ(player->m_strFileName, "");
  EXPECT_EQ(store.Requests(), 0) << "no request got past the handshake";
  // The folder appears only with a download, so its absence shows that nothing was written.
  EXPECT_FALSE(fs::exists(Cache()));
}
}  // namespace
