#include "engine/core/scene_manager.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace pk {

void SceneManager::Register(const std::string& name, SceneBuilder builder) {
    builders_[name] = std::move(builder);
}

bool SceneManager::IsRegistered(const std::string& name) const {
    return builders_.count(name) > 0;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name) {
    if (!IsRegistered(name)) {
        log::Error("Scene '" + name + "' is not registered; staying in '" + active_ + "'");
        return nullptr;
    }
    if (pending_) {
        // A newer load replaces one under way; its unborn objects are dropped unseen.
        for (GameObject* o : built_)
            engine_.MarkDead(o);
        built_.clear();
    }
    pending_ = std::make_shared<AsyncOperation>();
    pending_->sceneName = name;
    pendingBuilt_ = false;
    return pending_;
}

bool SceneManager::LoadScene(const std::string& name) {
    if (!LoadSceneAsync(name)) return false;
    Build(name);
    Activate();
    return true;
}

void SceneManager::Build(const std::string& name) {
    engine_.BeginConstruction();
    builders_[name](engine_);
    built_ = engine_.EndConstruction();
    pendingBuilt_ = true;
    pending_->progress = 0.9f;
}

void SceneManager::Activate() {
    // The local op keeps the operation alive once pending_ is cleared; with pending_ empty, a
    // handler can start another load without it being taken for a replacement.
    auto op = pending_;
    pending_.reset();
    for (GameObject* root : engine_.RootObjects())
        if (!root->keepAcrossScenes_) engine_.DestroyNow(root);
    std::vector<GameObject*> made = std::move(built_);
    built_.clear();
    // Two separate loops: every new object is registered before the first one is born.
    for (GameObject* o : made)
        engine_.Register(o);
    for (GameObject* o : made)
        if (!o->parent_) engine_.Birth(o);
    active_ = op->sceneName;
    op->progress = 1;
    op->isDone = true;
    auto handlers = handlers_;  // handlers may subscribe or unsubscribe
    for (auto& [id, handler] : handlers)
        handler(active_);
}

void SceneManager::Step() {
    if (!pending_) return;
    if (!pendingBuilt_) {
        Build(pending_->sceneName);
        return;
    }
    if (pending_->allowSceneActivation) Activate();
}

int SceneManager::SubscribeSceneLoaded(std::function<void(const std::string&)> handler) {
    handlers_.emplace_back(nextHandlerId_, std::move(handler));
    // Returns the id just stored, then advances, so ids start at 1 and unsubscribing does not free
    // one for reuse.
    return nextHandlerId_++;
}

void SceneManager::UnsubscribeSceneLoaded(int id) {
    std::erase_if(handlers_, [id](const auto& h) { return h.first == id; });
}

}  // namespace pk
