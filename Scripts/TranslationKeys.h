// Every translation key the game code looks up by itself; the scene names the
// rest (translatedLabel's key, a Button's label). clinko check makes sure that
// data/translation.json has all of them in both languages, and a test makes
// sure that every key written in Scripts/ is listed here.
#pragma once

namespace clinko {

inline constexpr const char* kCodeTranslationKeys[] = {
    // cards
    "card_bottle_name", "card_never_have_i_ever_name", "card_never_have_i_ever_rule", "card_rule", "card_action",
    "added_rules", "card_make_a_rule", "card_make_a_rule_example", "load_error", "load_error_offline", "card_shuffling",
    // the next-player panel: "next_" + 0..3 on top, + 4..7 below
    "next_0", "next_1", "next_2", "next_3", "next_4", "next_5", "next_6", "next_7",
    // the bottle's hint
    "tap_to_spin", "tap_to_stop",
    // players and start
    "home-player", "home-add_player", "home-button", "home-button2", "best", "disclaimer", "close_translation",
    // categories: "category" + 1..4, and + "_description"
    "category1", "category2", "category3", "category4", "category1_description", "category2_description",
    "category3_description", "category4_description",
    // end of game and rating
    "end_game", "end_game_unlock", "end_game_button", "recap_cards", "recap_typed", "recap_longest", "recap_named",
    "recap_next", "rate-me_title", "rate-me_desc", "rate-me_button", "rate-me_never",
    // alerts
    "alert_sorry", "alert_rule_empty", "alert_max_players",
    // the rules-in-force list
    "rules_button", "rules_none", "rules_ends_next", "rules_ends_in", "rules_own_waiting", "rules_own_drawn",
    "rules_done", "rules_done_a11y", "rule_over",
    // the roster rows' buttons
    "a11y_edit_named", "a11y_edit_numbered", "a11y_remove_named", "a11y_remove_numbered",
    // each player's switches, the removed row, the roster's hint, the card's lines
    "a11y_settings_named", "a11y_settings_numbered", "sheet_on", "sheet_off", "sheet_nobody", "sheet_player_numbered",
    "sheet_alcohol", "sheet_flirty", "sheet_contact", "sheet_together", "roster_removed", "roster_removed_empty",
    "roster_few_names", "card_not_for", "card_not_for_nor", "card_no_alcohol", "card_no_alcohol_and",
    // read aloud, table mode, a timed card's countdown
    "a11y_read_every_on", "a11y_read_every_off", "a11y_table_on", "a11y_table_off", "timer_start", "timer_left",
    "timer_end"};

}  // namespace clinko
