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

// Category 10.
enum EntityEventType
{
    EVENT_ENTITY_TRANSFORM_CHANGED = 1, // TransformChangeData
    EVENT_ENTITY_DEPTH_CHANGED = 2,     // float depth
    EVENT_ENTITY_ENABLE_AI = 3,
    EVENT_ENTITY_DISABLE_AI = 4,
    EVENT_ENTITY_TOUCH_DOWN = 5,    // TouchData
    EVENT_ENTITY_TOUCH_UP = 6,      // TouchData
    EVENT_ENTITY_TOUCH_MOVE = 7,    // TouchData
    EVENT_ENTITY_TAP = 8,           // TouchData
    EVENT_ENTITY_CONTACT_BEGIN = 9, // PhysContactData
    EVENT_ENTITY_CONTACT_END = 10,  // PhysContactData
    EVENT_ENTITY_ANIMATION_END = 12,
    EVENT_ENTITY_ANIMATION_EVENT = 13,
    EVENT_ENTITY_ACTOR_TOUCHED = 14,
    EVENT_ENTITY_SCREEN_LOADED = 21,
    EVENT_ENTITY_WAYPOINT_REACHED = 22,
    EVENT_ENTITY_MOVEMENT_FINISHED = 23,
    EVENT_ENTITY_APP_RESUMED = 47,
    EVENT_ENTITY_APP_PAUSED = 48,
    EVENT_ENTITY_LOCATION_FOUND = 49,  // int* 1
    EVENT_ENTITY_LOCATION_FAILED = 50, // int* error code
};

} // namespace Vezaz
