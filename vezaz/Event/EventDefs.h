#pragma once

// Event categories and types of the framework. Category 10 is the entity
// category: only its events are forwarded by entities to their components,
// and component managers hand them to the owning entity.
namespace Vezaz {

enum EventCategory
{
    EVENT_CATEGORY_INPUT = 2,
    EVENT_CATEGORY_TRANSFORM = 3,
    EVENT_CATEGORY_GAME = 6,
    EVENT_CATEGORY_PAGE = 9,
    EVENT_CATEGORY_ENTITY = 10,
};

// Category 2: interaction manager to interaction components; data InputData.
enum InputEventType
{
    EVENT_INPUT_DOWN = 1,
    EVENT_INPUT_UP = 2,
    EVENT_INPUT_MOVE = 3,
};

// Category 3: data is a TransformChangeData whose new local is applied.
constexpr int EVENT_TRANSFORM_APPLY = 3;

// Category 10: id, name (data). Each row gives Vezaz::EVENT_ENTITY_<name>.
#define VEZAZ_ENTITY_EVENT_TABLE(X)                                                                                    \
    X(1, TRANSFORM_CHANGED) /* TransformChangeData */                                                                  \
    X(2, DEPTH_CHANGED)     /* float depth */                                                                          \
    X(3, ENABLE_AI)                                                                                                    \
    X(4, DISABLE_AI)                                                                                                   \
    X(5, TOUCH_DOWN)    /* TouchData */                                                                                \
    X(6, TOUCH_UP)      /* TouchData */                                                                                \
    X(7, TOUCH_MOVE)    /* TouchData */                                                                                \
    X(8, TAP)           /* TouchData */                                                                                \
    X(9, CONTACT_BEGIN) /* PhysContactData */                                                                          \
    X(10, CONTACT_END)  /* PhysContactData */                                                                          \
    X(12, ANIMATION_END)                                                                                               \
    X(13, ANIMATION_EVENT)                                                                                             \
    X(14, ACTOR_TOUCHED)                                                                                               \
    X(21, SCREEN_LOADED)                                                                                               \
    X(22, WAYPOINT_REACHED)                                                                                            \
    X(23, MOVEMENT_FINISHED)                                                                                           \
    X(47, APP_RESUMED)                                                                                                 \
    X(48, APP_PAUSED)                                                                                                  \
    X(49, LOCATION_FOUND)  /* int* 1 */                                                                                \
    X(50, LOCATION_FAILED) /* int* error code */

enum EntityEventType
{
#define VEZAZ_ENTITY_EVENT_CONSTANT(id, name) EVENT_ENTITY_##name = id,
    VEZAZ_ENTITY_EVENT_TABLE(VEZAZ_ENTITY_EVENT_CONSTANT)
#undef VEZAZ_ENTITY_EVENT_CONSTANT
};

} // namespace Vezaz
