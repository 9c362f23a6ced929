#pragma once
// Scenes are registered by name with a builder that makes the scene's objects. Loading a
// scene asynchronously builds it on the next frame without activating it: progress reads 0.9
// and stays there while allowSceneActivation is false. Activation destroys every object not
// kept across scenes, brings the new objects to life, makes the scene active and then sends
// the scene-loaded notification (also for the first scene).
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace pk {

class Engine;
class GameObject;

using SceneBuilder = std::function<void(Engine&)>;

struct AsyncOperation {
    float progress = 0;  // 0 .. 0.9 while loading, 1 when done
    bool allowSceneActivation = true;
    bool isDone = false;
    std::string sceneName;
};

class SceneManager {
  public:
    explicit SceneManager(Engine& engine) : engine_(engine) {}

    void Register(const std::string& name, SceneBuilder builder);
    bool IsRegistered(const std::string& name) const;

    // Starts an asynchronous load. An unknown name logs an error, keeps the current scene and
    // returns nullptr. A load already under way is replaced.
    std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
    // Builds and activates at once (the first scene, tools and tests). False if unknown.
    bool LoadScene(const std::string& name);

    const std::string& activeSceneName() const { return active_; }
    bool loading() const { return bool(pending_); }

    int SubscribeSceneLoaded(std::function<void(const std::string&)> handler);
    void UnsubscribeSceneLoaded(int id);

    // Called by the engine once per frame, after LateUpdate.
    void Step();

  private:
    void Build(const std::string& name);
    void Activate();

    Engine& engine_;
    std::map<std::string, SceneBuilder> builders_;
    std::string active_;
    std::shared_ptr<AsyncOperation> pending_;
    bool pendingBuilt_ = false;
    std::vector<GameObject*> built_;  // roots made by the pending scene's builder, not yet born
    std::vector<std::pair<int, std::function<void(const std::string&)>>> handlers_;
    int nextHandlerId_ = 1;
};

}  // namespace pk
