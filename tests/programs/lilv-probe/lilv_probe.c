/* Prints what lilv, the library most LV2 hosts read plug-ins with, finds in
   an installed plug-in's description: its class, its version, and every
   parameter a host may write with its range and its scale points. One fact a
   line, tab-separated, for the end-to-end scripts:
     class <label> <uri>
     version <minor> <micro>
     parameter <uri> <label> <minimum> <maximum> <default>
     scalepoint <parameter uri> <value> <label>
   The plug-ins are looked up on LV2_PATH. */
#include <lilv/lilv.h>

#include <stdio.h>

/* Put before a string literal it joins with it at compile time, giving the full URI of a term. */
#define LV2_CORE "http://lv2plug.in/ns/lv2core#"

/* Prints its own leading tab, and "-" for a node that is missing or no number, so every line keeps
   its number of columns. Integers go through the float reading too. */
static void printNumber (const LilvNode* node)
{
    if (node != NULL && (lilv_node_is_float (node) || lilv_node_is_int (node)))
        printf ("\t%g", (double) lilv_node_as_float (node));
    else
        printf ("\t-");
}

/* Prints one line per scale point, each with the parameter's URI so that a line can be read by
   itself. The nodes passed in stay the caller's. */
static void printScalePoints (LilvWorld* world, const LilvNode* parameter, const LilvNode* scalePoint,
                              const LilvNode* value, const LilvNode* label)
{
    /* The NULL stands for any object: this finds everything the parameter names as a scale point. */
    LilvNodes* points = lilv_world_find_nodes (world, parameter, scalePoint, NULL);
    LILV_FOREACH (nodes, i, points)
    {
        /* Borrowed from the collection and not freed, unlike the two nodes below, which
           lilv_world_get hands over to the caller. */
        const LilvNode* point = lilv_nodes_get (points, i);
        LilvNode* pointValue = lilv_world_get (world, point, value, NULL);
        LilvNode* pointLabel = lilv_world_get (world, point, label, NULL);
        printf ("scalepoint\t%s", lilv_node_as_uri (parameter));
        printNumber (pointValue);
        printf ("\t%s\n", pointLabel != NULL ? lilv_node_as_string (pointLabel) : "-");
        lilv_node_free (pointValue);
        lilv_node_free (pointLabel);
    }
    lilv_nodes_free (points);
}

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        fprintf (stderr, "usage: lilv-probe PLUGIN_URI\n");
        return 2;
    }

    LilvWorld* world = lilv_world_new();
    lilv_world_load_all (world);

    LilvNode* uri = lilv_new_uri (world, argv[1]);
    /* The plug-in belongs to the world and is not freed; it stays valid until the world goes. */
    const LilvPlugin* plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri);
    if (plugin == NULL)
    {
        fprintf (stderr, "lilv-probe: no plug-in %s on LV2_PATH\n", argv[1]);
        /* Nodes are freed before the world they were made in, here as at the end. */
        lilv_node_free (uri);
        lilv_world_free (world);
        return 1;
    }

    /* These nodes are the terms used for the lookups below. They are made once, shared by all the
       loops and freed together at the end. */
    LilvNode* minorVersion = lilv_new_uri (world, LV2_CORE "minorVersion");
    LilvNode* microVersion = lilv_new_uri (world, LV2_CORE "microVersion");
    LilvNode* minimum = lilv_new_uri (world, LV2_CORE "minimum");
    LilvNode* maximum = lilv_new_uri (world, LV2_CORE "maximum");
    LilvNode* defaultValue = lilv_new_uri (world, LV2_CORE "default");
    LilvNode* scalePoint = lilv_new_uri (world, LV2_CORE "scalePoint");
    LilvNode* writable = lilv_new_uri (world, "http://lv2plug.in/ns/ext/patch#writable");
    LilvNode* label = lilv_new_uri (world, "http://www.w3.org/2000/01/rdf-schema#label");
    LilvNode* value = lilv_new_uri (world, "http://www.w3.org/1999/02/22-rdf-syntax-ns#value");

    const LilvPluginClass* pluginClass = lilv_plugin_get_class (plugin);
    printf ("class\t%s\t%s\n", lilv_node_as_string (lilv_plugin_class_get_label (pluginClass)),
            lilv_node_as_uri (lilv_plugin_class_get_uri (pluginClass)));

    LilvNodes* minor = lilv_plugin_get_value (plugin, minorVersion);
    LilvNodes* micro = lilv_plugin_get_value (plugin, microVersion);
    printf ("version");
    /* A plug-in may state no version. The first value is taken only if there is a collection, and
       printNumber() turns a missing one into "-". */
    printNumber (minor != NULL ? lilv_nodes_get_first (minor) : NULL);
    printNumber (micro != NULL ? lilv_nodes_get_first (micro) : NULL);
    printf ("\n");
    lilv_nodes_free (minor);
    lilv_nodes_free (micro);

    /* Asks for all that the plug-in's URI links to as writable, which is how parameters without a
       port of their own are described. */
    LilvNodes* parameters = lilv_world_find_nodes (world, uri, writable, NULL);
    LILV_FOREACH (nodes, i, parameters)
    {
        const LilvNode* parameter = lilv_nodes_get (parameters, i);
        /* Each lookup gives a new node or NULL. NULL is printed as "-", and lilv_node_free accepts
           it. */
        LilvNode* parameterLabel = lilv_world_get (world, parameter, label, NULL);
        LilvNode* parameterMinimum = lilv_world_get (world, parameter, minimum, NULL);
        LilvNode* parameterMaximum = lilv_world_get (world, parameter, maximum, NULL);
        LilvNode* parameterDefault = lilv_world_get (world, parameter, defaultValue, NULL);
        printf ("parameter\t%s\t%s", lilv_node_as_uri (parameter), parameterLabel != NULL ? lilv_node_as_string (parameterLabel) : "-");
        printNumber (parameterMinimum);
        printNumber (parameterMaximum);
        printNumber (parameterDefault);
        printf ("\n");
        /* Printed straight after its parameter, so the scale points follow the line they belong
           to. */
        printScalePoints (world, parameter, scalePoint, value, label);
        lilv_node_free (parameterLabel);
        lilv_node_free (parameterMinimum);
        lilv_node_free (parameterMaximum);
        lilv_node_free (parameterDefault);
    }
    lilv_nodes_free (parameters);

    LilvNode* unitUnit = lilv_new_uri (world, "http://lv2plug.in/ns/extensions/units#unit");
    LilvNode* portProperty = lilv_new_uri (world, LV2_CORE "portProperty");
    LilvNode* designation = lilv_new_uri (world, LV2_CORE "designation");
    LilvNode* inputPort = lilv_new_uri (world, LV2_CORE "InputPort");
    LilvNode* audioPort = lilv_new_uri (world, LV2_CORE "AudioPort");
    LilvNode* controlPort = lilv_new_uri (world, LV2_CORE "ControlPort");
    /* One line a port: port, index, direction, kind, symbol, name, minimum, maximum, default,
       unit, and last the properties and designations in one column. */
    for (uint32_t i = 0; i < lilv_plugin_get_num_ports (plugin); ++i)
    {
        const LilvPort* port = lilv_plugin_get_port_by_index (plugin, i);
        /* Start as NULL so that a limit the port does not state prints as "-" and can still be
           freed. */
        LilvNode *portDefault = NULL, *portMinimum = NULL, *portMaximum = NULL;
        /* lilv fills these in the order default, minimum, maximum, while the line prints minimum,
           maximum, default as for parameters. */
        lilv_port_get_range (plugin, port, &portDefault, &portMinimum, &portMaximum);
        LilvNode* portName = lilv_port_get_name (plugin, port);
        /* A port that is no input is printed as "out", and one that is neither audio nor control
           as "other". The symbol is lilv's own node and is not freed, but the name is. */
        printf ("port\t%u\t%s\t%s\t%s\t%s", i, lilv_port_is_a (plugin, port, inputPort) ? "in" : "out",
                lilv_port_is_a (plugin, port, audioPort) ? "audio" : lilv_port_is_a (plugin, port, controlPort) ? "control" : "other",
                lilv_node_as_string (lilv_port_get_symbol (plugin, port)), portName != NULL ? lilv_node_as_string (portName) : "-");
        printNumber (portMinimum);
        printNumber (portMaximum);
        printNumber (portDefault);
        LilvNodes* units = lilv_port_get_value (plugin, port, unitUnit);
        /* Only the first unit is printed. */
        printf ("\t%s\t", units != NULL ? lilv_node_as_uri (lilv_nodes_get_first (units)) : "-");
        lilv_nodes_free (units);
        LilvNodes* properties = lilv_port_get_properties (plugin, port);
        LilvNodes* designations = lilv_port_get_value (plugin, port, designation);
        /* Shared by both loops below, so the comma is right across them: one property and one
           designation give "a,b", and a port with neither gives "-". */
        int first = 1;
        LILV_FOREACH (nodes, p, properties)
        {
            printf ("%s%s", first ? "" : ",", lilv_node_as_uri (lilv_nodes_get (properties, p)));
            first = 0;
        }
        LILV_FOREACH (nodes, p, designations)
        {
            printf ("%s%s", first ? "" : ",", lilv_node_as_uri (lilv_nodes_get (designations, p)));
            first = 0;
        }
        printf ("%s\n", first ? "-" : "");
        lilv_nodes_free (properties);
        lilv_nodes_free (designations);

        /* The port's scale points follow its line, each with the symbol, the value and the label.
           Value and label belong to the collection, which is freed after the loop. */
        LilvScalePoints* points = lilv_port_get_scale_points (plugin, port);
        LILV_FOREACH (scale_points, p, points)
        {
            const LilvScalePoint* point = lilv_scale_points_get (points, p);
            printf ("portpoint\t%s", lilv_node_as_string (lilv_port_get_symbol (plugin, port)));
            printNumber (lilv_scale_point_get_value (point));
            printf ("\t%s\n", lilv_node_as_string (lilv_scale_point_get_label (point)));
        }
        lilv_scale_points_free (points);
        lilv_node_free (portName);
        lilv_node_free (portDefault);
        lilv_node_free (portMinimum);
        lilv_node_free (portMaximum);
    }

    LilvNode* presetClass = lilv_new_uri (world, "http://lv2plug.in/ns/ext/presets#Preset");
    /* Finds the presets that name this plug-in as the one they apply to. */
    LilvNodes* presets = lilv_plugin_get_related (plugin, presetClass);
    LILV_FOREACH (nodes, i, presets)
    {
        const LilvNode* preset = lilv_nodes_get (presets, i);
        /* A preset's own data often lies in a file of its own that load_all does not read. It has
           to be loaded before the label is asked for, or the label may be missing. */
        lilv_world_load_resource (world, preset);
        LilvNode* presetLabel = lilv_world_get (world, preset, label, NULL);
        printf ("preset\t%s\t%s\n", lilv_node_as_uri (preset), presetLabel != NULL ? lilv_node_as_string (presetLabel) : "-");
        lilv_node_free (presetLabel);
    }
    lilv_nodes_free (presets);

    /* Gathers the term nodes and the plug-in's URI made in main, so that one loop frees them. A
       term added above belongs in this list as well. */
    LilvNode* nodes[] = { unitUnit, portProperty, designation, inputPort, audioPort, controlPort, presetClass,
                          minorVersion, microVersion, minimum, maximum, defaultValue, scalePoint, writable, label, value, uri };
    for (size_t i = 0; i < sizeof nodes / sizeof nodes[0]; ++i)
        lilv_node_free (nodes[i]);
    /* Comes last, since the plug-in and all nodes depend on the world. */
    lilv_world_free (world);
    return 0;
}
