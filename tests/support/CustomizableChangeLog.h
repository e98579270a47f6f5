#pragma once

#include "kvr/base/custom/Customizable.h"
#include "kvr/base/data/ItemPath.h"

#include <memory>
#include <string>
#include <vector>

namespace kvr::test {

// Listens to settings objects (their CustomizableChanges) and plain arrays (their
// ArrayChanges) and keeps one line per change heard, in the order of arrival:
// "<listener name> <path or -> <kind>" for CustomizableChanges, "<listener name> array"
// for ArrayChanges. Paths grow while changes travel up, so they are taken at once.
class CustomizableChangeLog {
public:
    void listen(kvr::base::Customizable& object, const std::string& name, bool arrayChangesToo = false)
    {
        listeners_.push_back(std::make_unique<Listener>(Listener{*this, name}));
        object.addListener(listeners_.back().get(), &Listener::onCustomizableChange);
        if (arrayChangesToo)
            object.addListener(listeners_.back().get(), &Listener::onArrayChange);
    }
    void listenToArray(kvr::base::Array& array, const std::string& name)
    {
        listeners_.push_back(std::make_unique<Listener>(Listener{*this, name}));
        array.addListener(listeners_.back().get(), &Listener::onArrayChange);
    }

    const std::vector<std::string>& lines() const { return lines_; }
    const std::vector<kvr::Iid>& originators() const { return originators_; }
    void clear()
    {
        lines_.clear();
        originators_.clear();
    }

private:
    struct Listener {
        CustomizableChangeLog& log;
        std::string name;
        bool onCustomizableChange(kvr::base::CustomizableChange& change)
        {
            std::string path = "-";
            if (change.hasPath()) {
                path.clear();
                for (char16_t c : change.getPath().toWString())
                    path += static_cast<char>(c);
            }
            log.lines_.push_back(name + " " + path + " " + std::to_string(change.getKind()));
            log.originators_.push_back(change.getOriginator());
            return true;
        }
        bool onArrayChange(kvr::base::ArrayChange&)
        {
            log.lines_.push_back(name + " array");
            return true;
        }
    };

    std::vector<std::unique_ptr<Listener>> listeners_;
    std::vector<std::string> lines_;
    std::vector<kvr::Iid> originators_;
};

} // namespace kvr::test
